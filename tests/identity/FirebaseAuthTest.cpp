/*
 * Tests the anonymous sign-in against the embedded account service. Results arrive some frames
 * after the call, so the tests wait for log lines or run extra frames, then look at the current
 * user and the account database. One test restarts the game on the same directory to show that the
 * account belongs to the device and not to a single run.
 */
#include "identity/FirebaseAuth.h"

#include <gtest/gtest.h>

#include "economy/EconomyGame.h"
#include "engine/LogCapture.h"
#include "identity/SocialSignIn.h"
#include "platform/TempDir.h"
#include "platform/accounts/AccountDatabase.h"
#include "platform/accounts/EmbeddedAccountService.h"

namespace identity {
namespace {

using economy::testing::EconomyGame;
using identity::testing::SocialPlayer;

TEST(FirebaseAuthTest, OneAnonymousAccountPerDeviceWithTheNameAndTheDefaultAvatar) {
    platform::testing::TempDir dir;
    // Outlives both games, so the counts below cover the two runs together.
    engine::testing::LogCapture log;
    {
        EconomyGame game(dir.Path());
        ASSERT_TRUE(game.RunUntilLoaded());
        FirebaseAuth& firebase = *FirebaseAuth::firebase();
        firebase.facebooklogin("");
        ASSERT_TRUE(game.RunUntil([&] { return log.CountContaining("User profile updated") == 1; }));
        // A second sign-in in the same run, now with a name, must neither create an account nor
        // change the stored name.
        firebase.facebooklogin("Robin Hood");
        game.RunFrames(30);
    }
    EconomyGame again(dir.Path());
    ASSERT_TRUE(again.RunUntilLoaded());
    FirebaseAuth::firebase()->facebooklogin("Robin Hood");
    again.RunFrames(30);
    const auto account = SocialPlayer::Services(again).accounts->CurrentUser();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->displayName, "") << "the name known at the first sign-in: none yet";
    EXPECT_EQ(account->photoUrl, again.Auth().DefaultAvatarUrl);
    EXPECT_EQ(log.CountContaining("User signed in successfully:"), 1);
    platform::accounts::AccountDatabase accounts(dir.Path() /
                                                 platform::accounts::EmbeddedAccountService::kFileName);
    // Keys 1 and 2 stand for the first and second account, so a missing key 2 means that only one
    // was made.
    EXPECT_TRUE(accounts.ByKey(1));
    EXPECT_FALSE(accounts.ByKey(2)) << "later sign-ins, in this run or the next, make no second account";
}

TEST(FirebaseAuthTest, AFailedSignInIsLoggedAndSendsNoProfileUpdate) {
    platform::testing::TempDir dir;
    app::GameConfig config;
    // A share of 1 makes all account requests fail.
    config.accountFaults.failureShare = 1.0;
    engine::testing::LogCapture log;
    EconomyGame game(dir.Path(), config);
    ASSERT_TRUE(game.RunUntilLoaded());
    FirebaseAuth::firebase()->anonymouslogin("Ada");
    ASSERT_TRUE(game.RunUntil(
        [&] { return log.CountContaining("SignInAnonymouslyAsync encountered an error: ") == 1; }));
    // Gives a profile update sent by mistake time to appear in the log before its absence is
    // checked.
    game.RunFrames(30);
    EXPECT_EQ(log.CountContaining("User signed in successfully"), 0);
    EXPECT_EQ(log.CountContaining("User profile updated"), 0);
    EXPECT_FALSE(SocialPlayer::Services(game).accounts->CurrentUser());
}

}  // namespace
}  // namespace identity
