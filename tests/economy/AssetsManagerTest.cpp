/*
 * Plays whole games over a temporary folder and compares three views of a player: the stored
 * document, the saved settings and what the running game shows. Tests advance a game with
 * RunFrames or RunUntil, since purchases and coin changes finish over later frames.
 * WriteStoredPlayer changes the document behind the running game's back, which makes its displayed
 * copy stale on purpose. A second EconomyGame over the same folder acts as a restart, so the first
 * is normally destroyed before it opens.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "EconomyGame.h"
#include "economy/AssetsManager.h"
#include "economy/ItemCatalog.h"
#include "economy/OurGame.h"
#include "engine/LogCapture.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "panels/ConsentPanel.h"
#include "panels/LoadingOverlay.h"
#include "panels/PopUpPanel.h"
#include "panels/RatingPopUp.h"
#include "panels/SharedUIManager.h"
#include "platform/TempDir.h"

namespace economy::testing {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// Walks Purchase, then Cube, then the item, and gives null as soon as a step is missing or is not
// a map. The result points into the snapshot, so a caller that reads the value must keep the
// snapshot alive; with a temporary one, test the pointer for null within the same expression.
const DocValue* Owned(const platform::docdb::DocumentSnapshot& player, const std::string& item) {
    const DocValue* purchase = player.Field("Purchase");
    const DocMap* modes = purchase ? purchase->AsMap() : nullptr;
    // Without a modes map this is an empty iterator that must not be compared; the next line tests
    // modes first for that reason.
    auto cube = modes ? modes->find("Cube") : DocMap::const_iterator{};
    if (!modes || cube == modes->end() || !cube->second.AsMap()) return nullptr;
    auto entry = cube->second.AsMap()->find(item);
    return entry == cube->second.AsMap()->end() ? nullptr : &entry->second;
}

class AssetsManagerTest : public ::testing::Test {
protected:
    // A loaded game whose stored balance is `coins`.
    std::unique_ptr<EconomyGame> LoadedWith(const std::string& coins) {
        auto game = std::make_unique<EconomyGame>(dir.Path());
        EXPECT_TRUE(game->RunUntilLoaded());
        game->WriteStoredPlayer({{"TotalCoin", DocValue(coins)}});
        // The write above does not touch the game's displayed balance, so it is read again here,
        // and the wait ends once both copies agree.
        game->Assets().GetCoin();
        EXPECT_TRUE(game->RunUntil([&] { return game->Globals().totalCoin == coins; }));
        return game;
    }

    // Shared by the games of one test and new for the next test, which is what makes a second game
    // in a test a restart.
    platform::testing::TempDir dir;
};

TEST_F(AssetsManagerTest, AFirstStartCreatesOneDocumentAndGrantsTheStarterBottle) {
    EconomyGame game(dir.Path());
    ASSERT_TRUE(game.RunUntilLoaded());
    const std::string& id = game.Globals().session.myPlayfabId();
    EXPECT_TRUE(std::regex_match(game.Globals().session.PlayerName(), std::regex("Guest[1-9][0-9]{4}")));
    const auto stored = game.StoredPlayer();
    ASSERT_TRUE(stored.exists);
    EXPECT_EQ(stored.id, game.Globals().session.PlayerName() + "_" + id);
    // The purchase is taken out because the starter bottle is added on top of a new player's
    // document; the remaining fields must match exactly.
    DocMap fixed = stored.data;
    fixed.erase("Purchase");
    EXPECT_EQ(fixed, FirebaseData::NewPlayer(std::nullopt, id).ToDocument());
    const DocValue* starter = Owned(stored, "Cube01");
    ASSERT_NE(starter, nullptr);
    EXPECT_EQ(*starter, (DocMap{{"ItemId", "Cube01"}, {"Price", 0}, {"currency", "CN"}}));
    EXPECT_EQ(game.Engine().settings().GetString("CurrentBalls"), "Cube01");
    EXPECT_EQ(game.Engine().settings().GetString("LoginWithDevice"), "Device");
    // The default of -1 tells a missing counter from a stored 0. The first start stores 0 and the
    // second stores 1.
    EXPECT_EQ(game.Engine().settings().GetInt("Opening", -1), 0);
    EXPECT_TRUE(game.Assets().bact[0]);
    EXPECT_FALSE(game.Assets().bact[1]);
    EXPECT_EQ(game.Assets().bcost[1], 100);
    for (engine::Text* label : game.Assets().totalcoin) EXPECT_EQ(label->text, "0");
}

TEST_F(AssetsManagerTest, ASecondStartIsTheSamePlayerWithTheSameCoinsTrophiesAndBottles) {
    std::string player;
    std::string name;
    {
        auto game = LoadedWith("300");
        player = game->Globals().session.myPlayfabId();
        name = game->Globals().session.PlayerName();
        game->Assets().BuyBottle(100, 1);
        // Waits for the stored purchase and the reloaded inventory, so that leaving the block does
        // not cut the purchase short.
        ASSERT_TRUE(game->RunUntil(
            [&] { return Owned(game->StoredPlayer(), "Cube02") && game->Assets().inventoryloaded; }));
        game->WriteStoredPlayer({{"Trophies", 9}});
    }
    EconomyGame again(dir.Path());
    ASSERT_TRUE(again.RunUntilLoaded());
    EXPECT_EQ(again.Globals().session.myPlayfabId(), player);
    EXPECT_EQ(again.Globals().session.PlayerName(), name);
    // 300 coins less the 100 paid for the bottle.
    EXPECT_EQ(again.Globals().totalCoin, "200");
    EXPECT_EQ(again.Globals().CurrentTrophy, "9");
    EXPECT_TRUE(again.Assets().bact[0]);
    EXPECT_TRUE(again.Assets().bact[1]);
    EXPECT_FALSE(again.Assets().bact[2]);
    EXPECT_EQ(again.Engine().settings().GetInt("Opening", -1), 1);
}

TEST_F(AssetsManagerTest, CoinChangesStartFromTheStoredBalanceAndRefuseLeavingTheRange) {
    struct Case {
        const char* stored;
        const char* currency;
        int amount;
        const char* expected;
    };
    // A balance may go below zero, as 120 - 130 = -10 shows, but may not leave the range of a
    // 32-bit int: 2147483600 + 100 is above 2147483647 and is refused, as is the mirrored negative
    // case. An unknown currency changes nothing.
    const Case cases[] = {
        {"120", "CN", 50, "170"},
        {"120", "CN", 0, "120"},
        {"120", "CN", -130, "-10"},
        {"120", "XX", 50, "120"},
        {"2147483600", "CN", 100, "2147483600"},
        {"-2147483600", "CN", -100, "-2147483600"},
    };
    auto game = LoadedWith("0");
    for (const Case& c : cases) {
        game->WriteStoredPlayer({{"TotalCoin", DocValue(c.stored)}});
        // Made anew for each case, so the count of refusals below starts at zero.
        engine::testing::LogCapture log;
        game->Assets().AddCash(c.currency, c.amount);
        if (std::string(c.currency) == "CN") {
            // Every change ends by showing the stored balance, refused ones included.
            game->Globals().totalCoin = "?";
            ASSERT_TRUE(game->RunUntil([&] { return game->Globals().totalCoin != "?"; }, 600)) << c.stored;
            for (engine::Text* label : game->Assets().totalcoin) EXPECT_EQ(label->text, c.expected);
        }
        EXPECT_EQ(*game->StoredPlayer().Field("TotalCoin"), DocValue(c.expected)) << c.stored;
        // An unchanged balance alone does not mean a refusal: adding 0 and using an unknown
        // currency leave it unchanged too, and neither may log one.
        const bool refused =
            std::string(c.expected) == c.stored && c.amount != 0 && std::string(c.currency) == "CN";
        EXPECT_EQ(log.CountContaining("refused, nothing written"), refused ? 1 : 0) << c.stored;
    }
}

TEST_F(AssetsManagerTest, TwoGamesAddingCoinsAtOnceLoseNoCoin) {
    { LoadedWith("0"); }
    // The block above has created the player with 0 coins and closed its game, so the children
    // load the same player and inherit no open game from the fork.
    constexpr int kGames = 2;
    constexpr int kAdds = 25;
    std::vector<pid_t> children;
    for (int g = 0; g < kGames; ++g) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = false;
            {
                // Each child counts its own log lines, as the capture is made after the fork.
                engine::testing::LogCapture log;
                EconomyGame game(dir.Path());
                if (game.RunUntilLoaded()) {
                    for (int i = 0; i < kAdds; ++i) {
                        game.Assets().AddCash("CN", 1);
                        // One frame between adds spreads them out, so the two processes get to
                        // overlap instead of each queueing its adds in one go.
                        game.RunFrames(1);
                    }
                    // A call to AddCash does not mean the coin is stored; the child waits for all
                    // 25 confirmations before it closes the game.
                    ok = game.RunUntil([&] { return log.CountContaining("added 1 coins") == kAdds; });
                }
            }
            // Leaves without returning into GoogleTest, where the child would go on running the
            // remaining tests beside its parent. No destructors run here, hence the inner block
            // that ends the game first.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EconomyGame after(dir.Path());
    ASSERT_TRUE(after.RunUntilLoaded());
    // Two games with 25 adds each must give 50; a lost update would leave less.
    EXPECT_EQ(*after.StoredPlayer().Field("TotalCoin"), DocValue(std::to_string(kGames * kAdds)));
}

TEST_F(AssetsManagerTest, ABuySpendsTheStoredBalanceAndRecordsTheBottle) {
    auto game = LoadedWith("250");
    game->Assets().BuyBottle(100, 1);
    EXPECT_TRUE(game->OverlayUp());
    // These become true at different moments, so the checks below wait for the bottle, the
    // reloaded inventory and the closed overlay together.
    ASSERT_TRUE(game->RunUntil(
        [&] { return game->Assets().bact[1] && game->Assets().inventoryloaded && !game->OverlayUp(); }));
    const auto stored = game->StoredPlayer();
    EXPECT_EQ(*stored.Field("TotalCoin"), DocValue("150"));
    ASSERT_NE(Owned(stored, "Cube02"), nullptr);
    // A bought bottle is stored with its currency alone, unlike the starter bottle, which also
    // carries an item id and a price.
    EXPECT_EQ(*Owned(stored, "Cube02"), (DocMap{{"currency", "CS"}}));
    EXPECT_NE(Owned(stored, "Cube01"), nullptr) << "the merge keeps the starter bottle";
    EXPECT_EQ(game->Globals().totalCoin, "150");
    EXPECT_EQ(game->Assets().choosenitem, "Cube02");
}

// The store's coins tab offers a free bottle for an advert only to a player who lacks one.
TEST_F(AssetsManagerTest, TheFreeBottleIsNotOfferedOnceEveryBottleIsOwned) {
    // The coins button is checked as well, so a store that failed to open is not mistaken for one
    // without the offer. After the store closes, the button pointer is compared with null but not
    // followed.
    auto freeBottleOffered = [](EconomyGame& game) {
        game.Press("StoreButton");
        const engine::GameObject* button = game.Engine().scene().Find("FreeBottleButton");
        EXPECT_NE(game.Engine().scene().Find("StoreCoinsButton"), nullptr) << "coins are always offered";
        game.Press("StoreCloseButton");
        return button != nullptr;
    };
    {
        auto game = LoadedWith("0");
        EXPECT_TRUE(freeBottleOffered(*game));
        DocMap bottles;
        // The keys are the names of the store cells, so the player owns whatever the store lists,
        // even if bottles are added later.
        for (engine::GameObject* cell : game->Assets().Balls)
            bottles[cell->name] = DocMap{{"currency", "CS"}};
        game->WriteStoredPlayer({{"Purchase", DocMap{{"Cube", bottles}}}});
    }
    EconomyGame later(dir.Path());
    ASSERT_TRUE(later.RunUntilLoaded());
    EXPECT_FALSE(later.Assets().HasBottleToGive());
    EXPECT_FALSE(freeBottleOffered(later));
}

TEST_F(AssetsManagerTest, ARefusedOrFailedSpendGrantsNothingAndClosesTheOverlay) {
    struct Case {
        const char* what;
        const char* stored;
        bool lowBalance;
    };
    // In both cases the game still shows 300, enough for the price of 150, so the refusal has to
    // come from the stored value: 50 is too little, and "lots" cannot be read as a number.
    const Case cases[] = {
        {"the stored balance is lower than the copy the store cell checked", "50", true},
        {"the stored balance is not a number", "lots", false},
    };
    for (const Case& c : cases) {
        auto game = LoadedWith("300");
        game->WriteStoredPlayer({{"TotalCoin", DocValue(c.stored)}});
        // Guards the premise: if the game had already picked up the new balance, the stale copy
        // would not be tested.
        ASSERT_EQ(game->Globals().totalCoin, "300");
        game->Assets().BuyBottle(150, 2);
        ASSERT_TRUE(game->RunUntil([&] { return !game->OverlayUp(); }, 600)) << c.what;
        // Extra frames give a wrongly granted bottle time to appear before the checks that it is
        // absent.
        game->RunFrames(30);
        const auto stored = game->StoredPlayer();
        EXPECT_EQ(*stored.Field("TotalCoin"), DocValue(c.stored)) << c.what;
        EXPECT_EQ(Owned(stored, "Cube03"), nullptr) << c.what;
        EXPECT_FALSE(game->Assets().bact[2]) << c.what;
        EXPECT_EQ(game->Assets().Lowamount->ActiveSelf(), c.lowBalance) << c.what;
        auto* popUp = panels::SharedUIManager::Instance()->_popUpPanel;
        // The two notices exclude each other: low balance shows its own panel, and an unreadable
        // balance shows the general pop-up.
        EXPECT_EQ(popUp->Showing(), !c.lowBalance) << c.what;
    }
}

TEST_F(AssetsManagerTest, TheOverlayStaysForFourSecondsOfGameTimeAndUntilThePromotionPlays) {
    EconomyGame game(dir.Path());
    ASSERT_TRUE(game.RunUntil([&] { return game.Assets().inventoryloaded; }));
    const double loadedAt = game.Engine().time.time;
    ASSERT_TRUE(game.RunUntil([&] { return !game.OverlayUp(); }));
    // Measured on the game's clock from the moment the inventory is loaded; the small tolerance
    // absorbs rounding in the summed frame times.
    EXPECT_GE(game.Engine().time.time - loadedAt, 4.0 - 1e-3);
    auto* tile = game.Assets().OurGameTile->GetComponent<OurGame>();
    EXPECT_TRUE(tile->VideoPlaying());
    EXPECT_FLOAT_EQ(game.Globals().loadingtime, 0.5f);
}

TEST_F(AssetsManagerTest, TheConsentQuestionHoldsTheClockAndTheOverlay) {
    EconomyGame game(dir.Path(), {}, false);
    // Ten seconds at sixty frames a second, well past the four the overlay otherwise stays, so it
    // is the open question that keeps it up.
    game.RunFrames(600);
    EXPECT_TRUE(game.OverlayUp());
    EXPECT_EQ(game.Engine().time.timeScale, 0.0f);
    ASSERT_TRUE(panels::SharedUIManager::ConsentPanel().Showing());
    // Showing is true before the panel has fully opened, so the press waits for the final state.
    // The time scale is zero here, so the panel has to open without the scaled clock.
    ASSERT_TRUE(game.RunUntil([] {
        return panels::SharedUIManager::ConsentPanel().CurrentShowState() == panels::ShowState::Show;
    }));
    game.Press("ConsentNoButton");
    EXPECT_EQ(game.Engine().time.timeScale, 1.0f);
    // Having answered and having agreed are kept apart: a No sets the first and leaves the second
    // false.
    EXPECT_TRUE(AssetsManager::HaveSetupConsent(game.Engine().settings()));
    EXPECT_FALSE(AssetsManager::ConsentActive(game.Engine().settings()));
    EXPECT_TRUE(game.RunUntilLoaded());
}

TEST_F(AssetsManagerTest, TheRatingPromptFollowsTheOverlayOnTheSixthStart) {
    {
        // The counter is 0 after the first start, so a stored 4 means five starts, and the game
        // below raises it to 5 as the sixth. The store is closed before the game opens the same
        // folder.
        engine::SettingsStore settings(dir.Path());
        settings.SetInt("Opening", 4);
    }
    EconomyGame game(dir.Path());
    ASSERT_TRUE(game.RunUntil([&] { return !game.OverlayUp() && game.Assets().inventoryloaded; }));
    panels::RatingPopUp* rating = panels::SharedUIManager::RatingPopUp();
    EXPECT_FALSE(rating->Showing());
    // The prompt is not up when the overlay goes; it gets a little over a second of frames to
    // appear.
    game.RunFrames(61);
    EXPECT_TRUE(rating->Showing());
    EXPECT_EQ(game.Engine().settings().GetInt("Opening"), 5);
}

TEST_F(AssetsManagerTest, EveryReadOfTheChainIsRetriedUntilItGoesThrough) {
    app::GameConfig config;
    // Roughly a third of the document operations fail, with a fixed seed so the draws repeat. The
    // frame limit below is raised to leave room for the retries.
    config.documentFaults.failureShare = 0.35;
    config.documentFaults.seed = 11;
    EconomyGame game(dir.Path(), config);
    auto* overlay = game.Auth().loadingScreen->GetComponent<panels::LoadingOverlay>();
    bool sawProblem = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            // Latched, because the overlay's problem text may be gone again by the time loading
            // ends; without a problem seen, the test would prove nothing about retries.
            sawProblem = sawProblem || !overlay->Problem().empty();
            return game.Assets().inventoryloaded && !game.OverlayUp();
        },
        20000));
    EXPECT_TRUE(sawProblem);
    EXPECT_NE(Owned(game.StoredPlayer(), "Cube01"), nullptr);
}

TEST_F(AssetsManagerTest, ThePromotionShowsTheGameOfTheStoredCountAndMovesOnAfterAMinute) {
    struct Case {
        std::optional<int> stored;
        std::size_t shown;
        int next;
    };
    // A stored count picks the game directly while it is below the list size of 3. Anything from 3
    // up starts over at 0 and is not wrapped: 7 gives game 0, where 7 % 3 would give 1.
    const Case cases[] = {{std::nullopt, 0, 1}, {1, 1, 2}, {3, 0, 1}, {7, 0, 1}};
    for (const Case& c : cases) {
        // A folder for each case instead of the fixture's, so the count saved by one case does not
        // reach the next.
        platform::testing::TempDir folder;
        if (c.stored) engine::SettingsStore(folder.Path()).SetInt("OurGameCount", *c.stored);
        EconomyGame game(folder.Path());
        auto* tile = game.Assets().OurGameTile->GetComponent<OurGame>();
        ASSERT_TRUE(game.RunUntil([&] { return game.Assets().OurGameTile->ActiveSelf(); }));
        const PromotionList& games = game.Assets().ourgames;
        // Has to hold before the lists are indexed, and the modulo 3 below relies on it.
        ASSERT_EQ(games.Size(), 3u);
        EXPECT_EQ(tile->gameName, games.ourgamename[c.shown]);
        EXPECT_EQ(tile->url, games.ourgameAppUrl[c.shown]);
        EXPECT_EQ(tile->imageurl, games.ourgameVideoUrl[c.shown]);
        EXPECT_EQ(game.Engine().settings().GetInt("OurGameCount"), c.next);
        // 61 seconds at sixty frames a second, one past the minute, so the promotion has moved on
        // once. From a stored 1 it goes from game 1 to game 2, and the count from 2 to 3.
        game.RunFrames(60 * 61);
        EXPECT_EQ(tile->gameName, games.ourgamename[(c.shown + 1) % 3]);
        EXPECT_EQ(game.Engine().settings().GetInt("OurGameCount"), c.next + 1);
    }
}

}  // namespace
}  // namespace economy::testing
