/*
 * Follows a best score and the coins from the running game into the stored player document and
 * onto the leaderboard. Each test plays through the game's singletons, then polls the stored data
 * until the asynchronous writes arrive. The document, the game's in-memory copy and the board can
 * disagree for a while, and the tests set up such disagreements on purpose. Several start a second
 * game on the same directory to see what a restart makes of the stored state.
 */
#include <gtest/gtest.h>

#include "economy/EconomyGame.h"
#include "engine/LogCapture.h"
#include "game/GameManager.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"

namespace game {
namespace {

using economy::testing::EconomyGame;
using platform::docdb::DocValue;

// Gives each test a loaded game on its own empty directory.
class ScoreManagerDocumentTest : public ::testing::Test {
protected:
    ScoreManagerDocumentTest() : game(dir.Path()) { EXPECT_TRUE(game.RunUntilLoaded()); }

    // Plays one game from start to end at the given score. It goes through the managers directly,
    // so no buttons or landings are needed.
    void Play(int score) {
        GameManager::Instance()->uIManager->endless();
        ScoreManager::Instance()->UpdateScore(score);
        GameManager::Instance()->GameOver();
    }
    // Reads the board from the backend's own database file instead of asking the game, so it shows
    // what really arrived. Empty while there is no player yet or the player has no trophy
    // statistic, which lets callers poll it from the start.
    std::optional<std::int32_t> PublishedTrophies() {
        platform::backend::BackendDatabase accounts(dir.Path() / platform::backend::BackendServer::kFileName);
        const auto players = accounts.Players(10);
        if (players.empty()) return std::nullopt;
        const auto stats = accounts.StatisticsOf(players[0].key);
        auto it = stats.find("Trophies");
        return it == stats.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
    }

    // Declared before the game, so it is created first and removed only after the game has shut
    // down.
    platform::testing::TempDir dir;
    EconomyGame game;
};

TEST_F(ScoreManagerDocumentTest, ABeatenBestScoreGoesToTheDocumentAndTheLeaderboard) {
    Play(12);
    ASSERT_TRUE(game.RunUntil([&] { return PublishedTrophies() == 12; }));
    ASSERT_TRUE(game.RunUntil([&] { return *game.StoredPlayer().Field("Trophies") == DocValue(12); }));
    // A lower score must leave all three places at 12. The frames that follow give a wrong write
    // time to show up.
    Play(4);
    game.RunFrames(30);
    EXPECT_EQ(*game.StoredPlayer().Field("Trophies"), DocValue(12));
    EXPECT_EQ(PublishedTrophies(), 12);
    EXPECT_EQ(game.Globals().CurrentTrophy, "12");
}

TEST_F(ScoreManagerDocumentTest, TheBestScoreWriteNeverPutsBackACoinCopy) {
    // Coins arrive after the game's copy was last refreshed (another device, a reward in flight).
    game.WriteStoredPlayer({{"TotalCoin", DocValue("75")}});
    // Confirms that the game's copy is stale; without this the test would prove nothing.
    ASSERT_EQ(game.Globals().totalCoin, "0");
    Play(3);
    // The copy takes over the stored 75. Had saving the best score written the whole copy back,
    // the coins would have dropped to 0.
    ASSERT_TRUE(game.RunUntil([&] { return game.Globals().totalCoin == "75"; }));
    EXPECT_EQ(*game.StoredPlayer().Field("TotalCoin"), DocValue("75"));
    EXPECT_EQ(*game.StoredPlayer().Field("Trophies"), DocValue(3));
}

TEST_F(ScoreManagerDocumentTest, AStoredBestScoreIsNotLoweredByAStaleCopy) {
    // Stored behind the game's back: 25 beats the copy the game holds but not the 40 in the
    // document. The higher value must stay and also reach the copy.
    game.WriteStoredPlayer({{"Trophies", 40}});
    Play(25);
    ASSERT_TRUE(game.RunUntil([&] { return game.Globals().CurrentTrophy == "40"; }));
    EXPECT_EQ(*game.StoredPlayer().Field("Trophies"), DocValue(40));
}

TEST_F(ScoreManagerDocumentTest, TheCoinAwardGoesThroughTheWallet) {
    game.WriteStoredPlayer({{"TotalCoin", DocValue("5")}});
    ScoreManager::Instance()->UpdateCoin();
    // The award is 10 coins, added to the stored 5 rather than to the game's older copy.
    ASSERT_TRUE(game.RunUntil([&] { return game.Globals().totalCoin == "15"; }));
    EXPECT_EQ(*game.StoredPlayer().Field("TotalCoin"), DocValue("15"));
}

TEST(ScoreManagerStartTest, TheStartUpRunWritesNothingBeforeThePlayerIsKnown) {
    platform::testing::TempDir dir;
    {
        // Leaves a local best score of 30 from before the game starts. The inner scope closes the
        // settings before the game opens the same directory.
        engine::SettingsStore settings(dir.Path());
        settings.SetInt("HighScore", 30);
    }
    EconomyGame game(dir.Path());
    ASSERT_TRUE(game.RunUntilLoaded());
    game.RunFrames(30);
    // The local 30 must reach neither the document nor the copy, even after the start-up work has
    // had time to run.
    EXPECT_EQ(*game.StoredPlayer().Field("Trophies"), DocValue(0));
    EXPECT_EQ(game.Globals().CurrentTrophy, "0");
}

// A field of the wrong type in the stored document (an operator's edit) must not stop the saving: the
// best score and the coins are stored again, each in its own type, and the board gets the best score.
TEST(ScoreManagerStartTest, AWronglyTypedFieldStopsNoSaving) {
    platform::testing::TempDir dir;
    {
        EconomyGame first(dir.Path());
        ASSERT_TRUE(first.RunUntilLoaded());
        // Trophies becomes a floating-point number, while the coins and the time become integers.
        // The first game ends with this scope, so the second one has to load the odd types from
        // storage.
        first.WriteStoredPlayer(
            {{"Trophies", DocValue(33.0)}, {"TotalCoin", DocValue(5)}, {"Time", DocValue(5)}});
    }
    EconomyGame game(dir.Path());
    ASSERT_TRUE(game.RunUntilLoaded());
    // Both values are still read despite their types, so the steps below start from 33 and 5.
    EXPECT_EQ(game.Globals().CurrentTrophy, "33");
    EXPECT_EQ(game.Globals().totalCoin, "5");

    GameManager::Instance()->uIManager->endless();
    ScoreManager::Instance()->UpdateScore(45);
    GameManager::Instance()->GameOver();
    ASSERT_TRUE(game.RunUntil([&] { return *game.StoredPlayer().Field("Trophies") == DocValue(45); }));
    game.Assets().AddCash("CN", 10);
    // 5 + 10 coins, stored as text again, whereas the best score above is back to an integer.
    ASSERT_TRUE(game.RunUntil([&] { return *game.StoredPlayer().Field("TotalCoin") == DocValue("15"); }));
    platform::backend::BackendDatabase accounts(dir.Path() / platform::backend::BackendServer::kFileName);
    EXPECT_EQ(accounts.StatisticsOf(accounts.Players(10).at(0).key).at("Trophies"), 45);
}

// Does the same as the fixture's reader, for tests that manage their own directory and games.
std::optional<std::int32_t> PublishedTrophiesIn(const platform::testing::TempDir& dir) {
    platform::backend::BackendDatabase accounts(dir.Path() / platform::backend::BackendServer::kFileName);
    const auto players = accounts.Players(10);
    if (players.empty()) return std::nullopt;
    const auto stats = accounts.StatisticsOf(players[0].key);
    auto it = stats.find("Trophies");
    return it == stats.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
}

// The board must not stay behind the best score when the backend is unreachable for a while: the
// publication is tried again, a few times, each after a longer wait.
TEST(ScoreManagerPublishTest, AFailedPublicationIsTriedAgain) {
    platform::testing::TempDir dir;
    app::GameConfig config;
    // About half of the backend requests fail; the fixed seed keeps the pattern repeatable.
    config.backendFaults.failureShare = 0.5;
    config.backendFaults.seed = 21;
    engine::testing::LogCapture log;
    EconomyGame game(dir.Path(), config);
    ASSERT_TRUE(game.RunUntilLoaded(20000));
    // Start-up may already have logged failures of its own, so only a rise above this count shows
    // that this game's publication failed at first.
    const int failedBefore = log.CountContaining("the best score could not be published");
    GameManager::Instance()->uIManager->endless();
    ScoreManager::Instance()->UpdateScore(23);
    GameManager::Instance()->GameOver();
    ASSERT_TRUE(game.RunUntil([&] { return PublishedTrophiesIn(dir) == 23; }, 60 * 40));
    EXPECT_GT(log.CountContaining("the best score could not be published"), failedBefore)
        << "the seed no longer fails the first publication; pick another";
}

// A best score stored while the board could not be reached (the game ended before a retry went through)
// reaches the board at the next start; one already on the board is not sent again.
TEST(ScoreManagerPublishTest, TheNextStartPublishesABestTheBoardLacks) {
    struct Case {
        int stored;
        int published;
    };
    // In the first case the document is ahead of the board, 40 against 12; in the second both hold
    // 12.
    for (const Case c : {Case{40, 40}, Case{12, 12}}) {
        platform::testing::TempDir dir;
        {
            EconomyGame first(dir.Path());
            ASSERT_TRUE(first.RunUntilLoaded());
            GameManager::Instance()->uIManager->endless();
            ScoreManager::Instance()->UpdateScore(12);
            GameManager::Instance()->GameOver();
            ASSERT_TRUE(first.RunUntil([&] { return PublishedTrophiesIn(dir) == 12; }));
            first.RunFrames(30);
            // Changes only the document and leaves the board at 12, as if the publication of a
            // better score had been lost.
            first.WriteStoredPlayer({{"Trophies", DocValue(c.stored)}});
        }
        // Created after the first game has ended, so that game's own publication is not counted.
        engine::testing::LogCapture log;
        EconomyGame again(dir.Path());
        ASSERT_TRUE(again.RunUntilLoaded());
        again.RunFrames(30);
        EXPECT_EQ(PublishedTrophiesIn(dir), c.published) << c.stored;
        // One update for the stored 40, none for the 12 that is already on the board.
        EXPECT_EQ(log.CountContaining("Updated Leaderboard"), c.stored > 12 ? 1 : 0) << c.stored;
    }
}

}  // namespace
}  // namespace game
