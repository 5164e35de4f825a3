/*
 * Takes one data folder through three stages: a game inside the test prepares a guest, the built
 * game signs that guest in from an input script, and a second game inside the test loads the
 * result. The stages share nothing but the folder and the ids remembered from the first. The inner
 * blocks close each game or store before the next stage opens the folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "economy/EconomyGame.h"
#include "engine/storage/SettingsStore.h"
#include "platform/TempDir.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "reliability/GameRun.h"

namespace reliability {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// Walks Purchase, then Cube, then the item. A level that is missing or not a map answers false
// instead of being dereferenced, so this can be polled before the purchase has been stored.
bool OwnsBottle(const platform::docdb::DocumentSnapshot& player, const std::string& item) {
    const DocValue* purchase = player.Field("Purchase");
    const DocMap* modes = purchase ? purchase->AsMap() : nullptr;
    if (!modes || !modes->count("Cube") || !modes->at("Cube").AsMap()) return false;
    return modes->at("Cube").AsMap()->count(item) > 0;
}

// A guest signs in from the menu by typing a name into the social network's panel: the program ends by
// itself, and the next start is the linked player with the guest's coins and bottles under that name.
TEST(SignInRunTest, AGuestWhoSignsInComesBackAsTheLinkedPlayerWithTheSameCoinsAndBottles) {
    const platform::testing::TempDir dir;
    const auto config = dir.Path() / "no-adverts.json";
    std::ofstream(config) << R"({"adFaults": {"failureShare": 1.0}})";
    const std::string withConfig = "--config '" + config.string() + "' ";
    std::string guest;
    std::string account;
    {
        // A guest with 200 coins and a second bottle, as a player who bought one.
        economy::testing::EconomyGame game(dir.Path());
        ASSERT_TRUE(game.RunUntilLoaded());
        // The arithmetic behind the final check: 300 coins less the price of 100 leaves 200. The
        // purchase waits until the game itself shows 300. Bottle index 1 is stored as Cube02, as
        // indexes start at 0 and names at 01.
        game.WriteStoredPlayer({{"TotalCoin", DocValue("300")}});
        game.Assets().GetCoin();
        ASSERT_TRUE(game.RunUntil([&] { return game.Globals().totalCoin == "300"; }));
        game.Assets().BuyBottle(100, 1);
        // Waits on the stored document rather than the game's memory, because the next process
        // sees only what is in the folder.
        ASSERT_TRUE(game.RunUntil([&] { return OwnsBottle(game.StoredPlayer(), "Cube02"); }));
        guest = game.Globals().session.DocumentId();
        account = game.Globals().session.myPlayfabId();
    }

    const auto script = dir.Path() / "sign-in.txt";
    std::ofstream(script) << "600 press SignInButton\n"
                             "640 press SignInNameField\n"
                             "650 type Robin Hood\n"
                             "680 press SignInOkButton\n";
    const GameRun signIn =
        GameRun::Start(dir.Path(), withConfig + "--frames 20000 --input '" + script.string() + "'");
    ASSERT_TRUE(signIn.EndedCleanly()) << signIn;
    // Reaching the frame limit also ends with 0, so the status alone cannot show that the sign-in
    // worked. The last press is at frame 680, far below the limit of 20000, and the log line
    // checked next tells the two endings apart.
    EXPECT_EQ(signIn.status, 0) << signIn;
    EXPECT_EQ(signIn.ErrorLinesWith("Quit App Done"), 1) << "the link ended the run, not the frame count\n"
                                                         << signIn;
    {
        engine::SettingsStore settings(dir.Path());
        EXPECT_EQ(settings.GetString("LoggedIn"), "LoginWithFB");
        EXPECT_FALSE(settings.HasKey("LoginWithDevice"));
    }

    economy::testing::EconomyGame linked(dir.Path());
    ASSERT_TRUE(linked.RunUntilLoaded());
    EXPECT_EQ(linked.Globals().session.myPlayfabId(), account);
    EXPECT_EQ(linked.Globals().session.PlayerName(), "Robin Hood");
    EXPECT_EQ(linked.Globals().totalCoin, "200");
    EXPECT_TRUE(linked.Assets().bact[1]) << "the bottle bought as a guest";
    EXPECT_TRUE(OwnsBottle(linked.StoredPlayer(), "Cube02"));
    platform::docdb::DocumentStore store(dir.Path() / platform::docdb::EmbeddedDocumentDatabase::kFileName);
    // The account id stays the same across the link, but the guest's own document must be gone, or
    // the coins and bottles would exist twice.
    EXPECT_FALSE(store.Get("PlayerId", guest).Value().exists);
}

}  // namespace
}  // namespace reliability
