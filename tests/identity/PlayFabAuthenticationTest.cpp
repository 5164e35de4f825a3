/*
 * Runs whole games on a temporary folder and checks how the device sign-in makes, finds or
 * replaces a player's account. State passes from one start to the next through the files in that
 * folder: the settings, the device id, the accounts and the player documents. Several tests sign
 * in once, let that game end, change or remove a file, then start another game and compare its
 * backend id with the first. Waiting is done by running frames until a condition holds. The last
 * two tests need no game and check the static helpers for error texts and guest names.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "economy/EconomyGame.h"
#include "engine/LogCapture.h"
#include "engine/platform/DeviceIdentifier.h"
#include "engine/render/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "identity/PlayFabAuthentication.h"
#include "panels/LoadingOverlay.h"
#include "panels/PopUpPanel.h"
#include "panels/SharedUIManager.h"
#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"

namespace identity {
namespace {

using economy::testing::EconomyGame;
namespace backend = platform::backend;

class PlayFabAuthenticationTest : public ::testing::Test {
protected:
    // Reads the accounts from the backend's own file, not through the game, so a test compares
    // what was stored with what the session believes. At most 100 rows come back, far more than
    // these tests create.
    std::vector<backend::BackendDatabase::Player> Players() {
        backend::BackendDatabase accounts(dir.Path() / backend::BackendServer::kFileName);
        return accounts.Players(100);
    }
    // Signs in once on the folder and returns the backend id.
    std::string SignIn(const app::GameConfig& config = {}) {
        // The game is local, so it is gone when the id is returned and the next start has the
        // folder to itself. EXPECT is used because gtest's ASSERT macros cannot return from a
        // function that gives back a value.
        EconomyGame game(dir.Path(), config);
        EXPECT_TRUE(game.RunUntilLoaded());
        return game.Globals().session.myPlayfabId();
    }
    // Meant for the time between two games: the store is opened, edited and closed here, and the
    // next game finds the result at its start.
    void EditSettings(const std::function<void(engine::SettingsStore&)>& edit) {
        engine::SettingsStore settings(dir.Path());
        edit(settings);
    }

    // gtest builds a new fixture for each test, so every test begins with its own folder and no
    // earlier account.
    platform::testing::TempDir dir;
};

TEST_F(PlayFabAuthenticationTest, ANewInstallGetsAGuestAccountWithTheDefaultAvatar) {
    EconomyGame game(dir.Path());
    // The login flag alone is not enough for the checks below: the avatar sprite and the player's
    // name are waited for separately.
    ASSERT_TRUE(game.RunUntil([&] { return game.Globals().loggedIn; }));
    ASSERT_TRUE(game.RunUntil(
        [&] { return game.Globals().userI != nullptr && !game.Globals().session.PlayerName().empty(); }));
    const auto players = Players();
    ASSERT_EQ(players.size(), 1u);
    // The first digit may not be zero, which matches MakeGuestName starting at 10000.
    EXPECT_TRUE(std::regex_match(players[0].displayName, std::regex("Guest[1-9][0-9]{4}")));
    EXPECT_EQ(players[0].avatarUrl, game.Auth().DefaultAvatarUrl);
    EXPECT_EQ(game.Globals().session.PlayerName(), players[0].displayName);
    EXPECT_EQ(game.Globals().session.myPlayfabId(), players[0].playFabId);
    EXPECT_EQ(game.Auth().PlayFabUserId, players[0].playFabId);
    EXPECT_TRUE(game.Auth().IsLoggedOnPlayFab);
    EXPECT_EQ(game.Engine().settings().GetString("LoginWithDevice"), "Device");
    EXPECT_EQ(game.Globals().userI->pivot.x, 0.0f);
    EXPECT_EQ(game.Globals().userI->rect.width, 128);
}

TEST_F(PlayFabAuthenticationTest, EveryStoredSignInStateComesBackToTheSameAccount) {
    const std::string first = SignIn();
    struct Case {
        const char* what;
        std::function<void(engine::SettingsStore&)> stored;
        // Whether the avatar sprite is expected after the start. It is false just for the wiped
        // store, where the account is found again but no avatar sprite appears.
        bool avatarDownloaded;
    };
    const Case cases[] = {
        {"device player", [](engine::SettingsStore&) {}, true},
        {"returning marker with an empty value",
         [](engine::SettingsStore& s) {
             // With the device key gone, the mere presence of LoggedIn must mark a returning
             // player, even though its value is empty.
             s.DeleteKey("LoginWithDevice");
             s.SetString("LoggedIn", "");
         },
         true},
        {"linked player",
         [](engine::SettingsStore& s) {
             s.DeleteKey("LoginWithDevice");
             s.SetString("LoggedIn", "LoginWithFB");
             s.SetString("RestartApp", "Temp");
         },
         true},
        {"wiped settings store: the device's account is found, not made anew",
         [](engine::SettingsStore& s) { s.DeleteAll(); }, false},
    };
    // The cases share one folder and run in order, so each one edits the settings its predecessor
    // left behind. That is why two of them delete LoginWithDevice explicitly instead of assuming
    // it is absent, and why the full wipe can come last.
    for (const Case& c : cases) {
        EditSettings(c.stored);
        EconomyGame game(dir.Path());
        ASSERT_TRUE(game.RunUntilLoaded()) << c.what;
        EXPECT_EQ(game.Globals().session.myPlayfabId(), first) << c.what;
        EXPECT_EQ(Players().size(), 1u) << c.what;
        // The extra frames matter most for the wiped store: they give an unexpected avatar the
        // time to turn up before its absence is checked.
        game.RunFrames(30);
        EXPECT_EQ(game.Globals().userI != nullptr, c.avatarDownloaded) << c.what;
    }
}

TEST_F(PlayFabAuthenticationTest, TheDevelopmentSwitchWipesTheSettingsAtEveryStart) {
    app::GameConfig config;
    config.inDev = true;
    const std::string first = SignIn(config);
    // Written between the two runs, so its absence later shows that the second start did the
    // wiping. The account survives because it is found by the device id, which has its own file.
    EditSettings([](engine::SettingsStore& s) { s.SetInt("Rated", 1); });
    EconomyGame game(dir.Path(), config);
    ASSERT_TRUE(game.RunUntilLoaded());
    EXPECT_FALSE(game.Engine().settings().HasKey("Rated"));
    EXPECT_EQ(game.Globals().session.myPlayfabId(), first);
}

// The device id is the account's only credential: damage to its file must not move the player to a new
// account, and when the account truly cannot be found the player is told before starting over.
TEST_F(PlayFabAuthenticationTest, ADamagedDeviceIdFileKeepsThePlayer) {
    const std::string first = SignIn();
    const auto file = dir.Path() / engine::DeviceIdentifier::kFileName;
    std::string id;
    // Stream extraction skips white space, so id holds the bare text from which the damaged
    // versions are built.
    std::ifstream(file) >> id;
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"trailing line end", [&] { std::ofstream(file, std::ios::binary) << id << "\r\n"; }},
        {"leading space", [&] { std::ofstream(file, std::ios::binary) << " " << id; }},
        {"upper case",
         [&] {
             std::string upper = id;
             // The cast to unsigned char is needed because toupper is undefined for negative char
             // values.
             for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             std::ofstream(file, std::ios::binary) << upper;
         }},
        {"empty file", [&] { std::ofstream(file, std::ios::trunc); }},
        {"deleted file", [&] { std::filesystem::remove(file); }},
    };
    for (const auto& c : cases) {
        // The first three damages write the whole file anew from the saved id, so they do not
        // build on each other. After the empty and the deleted file, the sign-in must reach the
        // same account without any readable id in the file.
        c.damage();
        EXPECT_EQ(SignIn(), first) << c.what;
        EXPECT_EQ(Players().size(), 1u) << c.what;
    }
}

TEST_F(PlayFabAuthenticationTest, AReturningDeviceWhoseAccountIsGoneIsToldBeforeStartingAsNew) {
    const std::string first = SignIn();
    // Just the accounts file goes; the settings and the device id stay, so the next start looks
    // like a returning player whose account is missing.
    std::filesystem::remove(dir.Path() / backend::BackendServer::kFileName);
    EconomyGame game(dir.Path());
    ASSERT_TRUE(game.RunUntilLoaded());
    EXPECT_NE(game.Globals().session.myPlayfabId(), first);
    EXPECT_EQ(Players().size(), 1u);
    const auto& popUp = panels::SharedUIManager::PopUpPanel();
    EXPECT_TRUE(popUp.Showing());
    EXPECT_EQ(popUp._messageTxt->text, "Your progress could not be found on this device");
}

TEST_F(PlayFabAuthenticationTest, AFailingSignInSaysSoOnTheOverlayAndTriesAgain) {
    app::GameConfig config;
    // A share of 1.0 leaves no request that could succeed, so the sign-in has to keep retrying for
    // the whole run.
    config.backendFaults.failureShare = 1.0;
    engine::testing::LogCapture log;
    EconomyGame game(dir.Path(), config);
    // These are 480 frames, and at least three failed attempts must fit into them.
    game.RunFrames(60 * 8);
    EXPECT_TRUE(game.OverlayUp());
    EXPECT_FALSE(game.Globals().loggedIn);
    EXPECT_GE(game.Auth().FailedAttempts(), 3);
    EXPECT_NE(game.Auth().loadingScreen->GetComponent<panels::LoadingOverlay>()->Problem(), "");
    // The device key may be stored only after a success; otherwise the next start would take this
    // player for a returning one.
    EXPECT_FALSE(game.Engine().settings().HasKey("LoginWithDevice"));
    EXPECT_EQ(log.CountContaining("PlayFabErrorCallback => service unavailable"), 1)
        << "a failure that repeats is logged once, its repeats only counted";
    // The device id acts as the credential, so no log line may contain it, error lines included.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(game.Auth().deviceId), std::string::npos);
}

TEST_F(PlayFabAuthenticationTest, StatisticsAndNamesNeedASignIn) {
    engine::testing::LogCapture log;
    EconomyGame game(dir.Path(), {}, true);
    PlayFabAuthentication& auth = game.Auth();
    // Cleared by hand so that both calls below stop at their sign-in check and just log a line.
    // The null callback is therefore never needed.
    auth.IsLoggedOnPlayFab = false;
    auth.UpdateStat("Trophies", 5, nullptr);
    auth.UpdatePlayFabDisplayUserName(false);
    EXPECT_EQ(log.CountContaining("UpdateStat => Not logged on PlayFab!"), 1);
    EXPECT_EQ(log.CountContaining("UpdatePlayFabDisplayUserName => Not logged on PlayFab!"), 1);
    ASSERT_TRUE(game.RunUntilLoaded());
    bool answered = false;
    auth.UpdateStat("Trophies", 12, [&](const platform::EmptyResult&) { answered = true; });
    // Asked for after the update, and its success line is what the test waits for. By then the
    // update must have answered too, and the board must list one entry, this folder's single
    // player.
    auth.GetLeaderboard("Trophies", false, 10, nullptr, 0);
    ASSERT_TRUE(game.RunUntil([&] { return log.CountContaining("GetLeaderboard => Success!") == 1; }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(log.CountContaining("UpdateStat => Success! (Statistic 'Trophies', value 12)"), 1);
    EXPECT_EQ(log.CountContaining("GetLeaderboard => Success! (Statistic 'Trophies', Global, 1 items found)"),
              1);
}

// The document id is fixed in the session: after a rename the document moves whole and every later write
// goes to its new id, none to the old one.
TEST_F(PlayFabAuthenticationTest, ANewDisplayNameTakesThePlayerDocumentAlong) {
    EconomyGame game(dir.Path());
    ASSERT_TRUE(game.RunUntilLoaded());
    // A known balance to follow: 300 before the rename, then 305 after adding 5, which shows that
    // the later write continued from the moved document and did not start a fresh one.
    game.WriteStoredPlayer({{"TotalCoin", platform::docdb::DocValue("300")}});
    const std::string oldId = game.Globals().session.DocumentId();
    const std::string playFabId = game.Globals().session.myPlayfabId();

    // The new display name is taken from this field, so it has to be set before the update call.
    game.Auth().FacebookUserName = "Robin Hood";
    game.Auth().UpdatePlayFabDisplayUserName(false);
    ASSERT_TRUE(game.RunUntil([&] { return game.Globals().session.PlayerName() == "Robin Hood"; }));
    EXPECT_EQ(game.Globals().session.DocumentId(), "Robin Hood_" + playFabId);
    EXPECT_EQ(Players()[0].displayName, "Robin Hood");

    game.Assets().AddCash("CN", 5);
    ASSERT_TRUE(game.RunUntil([&] { return game.Globals().totalCoin == "305"; }));
    // A second store on the same file shows what was really written, apart from anything the game
    // holds in memory.
    platform::docdb::DocumentStore store(dir.Path() / platform::docdb::EmbeddedDocumentDatabase::kFileName);
    EXPECT_FALSE(store.Get("PlayerId", oldId).Value().exists);
    const auto moved = store.Get("PlayerId", "Robin Hood_" + playFabId).Value();
    ASSERT_TRUE(moved.exists);
    EXPECT_EQ(*moved.Field("TotalCoin")->AsText(), "305");
    EXPECT_TRUE(moved.Field("Purchase")) << "every field moves, the owned bottles too";
}

TEST(PlayFabErrorTest, TheReportHasTheMessageAndOneLinePerDetail) {
    // A null error and one without a message give the same text, so callers may pass either.
    EXPECT_EQ(PlayFabAuthentication::FormatPlayFabError(nullptr),
              "PlayFabErrorCallback => [No error message from PlayFab]");
    platform::ServiceError empty;
    EXPECT_EQ(PlayFabAuthentication::FormatPlayFabError(&empty),
              "PlayFabErrorCallback => [No error message from PlayFab]");
    platform::ServiceError refused =
        platform::ServiceError::Make(platform::ErrorCode::InvalidArgument, "Invalid input parameters");
    // Several messages for one field are joined by " | " on one line, and each line of such a
    // report ends with a carriage return and line feed.
    refused.ErrorDetails["DisplayName"] = {"too short", "must be 3 to 25 characters"};
    EXPECT_EQ(PlayFabAuthentication::FormatPlayFabError(&refused),
              "PlayFabErrorCallback => Invalid input parameters\r\n"
              "DisplayName => too short | must be 3 to 25 characters\r\n");
}

TEST(PlayFabErrorTest, GuestNamesHaveFiveDigitsFromTenThousand) {
    // The values fit 10000 + seed % 89999: 89998 gives 99998, and 89999 wraps back to 10000. The
    // number therefore keeps five digits for any seed.
    EXPECT_EQ(PlayFabAuthentication::MakeGuestName(0), "Guest10000");
    EXPECT_EQ(PlayFabAuthentication::MakeGuestName(89998), "Guest99998");
    EXPECT_EQ(PlayFabAuthentication::MakeGuestName(89999), "Guest10000");
    // The largest 32-bit seed guards the order of the arithmetic: adding 10000 before the
    // remainder would wrap round to 9999, and a signed conversion could bring in a minus sign.
    const std::string largest = PlayFabAuthentication::MakeGuestName(4294967295u);
    ASSERT_EQ(largest.size(), 10u);
    EXPECT_EQ(largest.substr(0, 5), "Guest");
    EXPECT_GE(std::stoi(largest.substr(5)), 10000);
}

}  // namespace
}  // namespace identity
