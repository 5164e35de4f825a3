#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "EconomyGame.h"
#include "engine/LogCapture.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "panels/PopUpPanel.h"
#include "panels/SharedUIManager.h"
#include "platform/TempDir.h"

namespace economy::testing {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

struct LossCase {
    const char* what;
    friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.what; }
    std::function<void(const std::filesystem::path& documents, const std::string& id)> lose;
    int highScore;  // what this device's settings still hold; the backend holds 61
    int trophies;
    double lostReplies = 0.0;  // of the document database, while the start finds and makes the document
};

// A returning player with 9,550 coins, the bottles "Cube01" and "Cube03" (selected) and a best score of
// 61, on the device and on the backend.
class PlayerRecoveryTest : public ::testing::TestWithParam<LossCase> {
protected:
    std::string PlayOnce() {
        EconomyGame game(dir.Path());
        EXPECT_TRUE(game.RunUntilLoaded());
        game.WriteStoredPlayer(
            {{"TotalCoin", DocValue("9550")},
             {"Purchase",
              DocMap{{"Cube", DocMap{{"Cube01", DocMap{}}, {"Cube03", DocMap{{"currency", "CS"}}}}}}}});
        game.Engine().settings().SetString("CurrentBalls", "Cube03");
        game::GameManager::Instance()->uIManager->endless();
        game::ScoreManager::Instance()->UpdateScore(61);
        game::GameManager::Instance()->GameOver();
        EXPECT_TRUE(game.RunUntil([&] { return *game.StoredPlayer().Field("Trophies") == DocValue(61); }));
        game.RunFrames(30);
        return AssetsManager::PlayerDocumentId();
    }

    platform::testing::TempDir dir;
};

// The document is the store of record, but its loss is not a new player: the game says so, and builds
// the document again from what the backend and the device still know.
TEST_P(PlayerRecoveryTest, AReturningPlayerWhoseDocumentIsLostIsToldAndGetsWhatIsKnownBack) {
    const LossCase& c = GetParam();
    const std::string id = PlayOnce();
    c.lose(dir.Path() / platform::docdb::EmbeddedDocumentDatabase::kFileName, id);
    engine::SettingsStore(dir.Path()).SetInt("HighScore", c.highScore);

    engine::testing::LogCapture log;
    app::GameConfig config;
    config.documentFaults.lostReplyShare = c.lostReplies;
    config.documentFaults.seed = 4;
    EconomyGame game(dir.Path(), config);
    ASSERT_TRUE(game.RunUntilLoaded(20000));
    EXPECT_EQ(AssetsManager::PlayerDocumentId(), id);
    const auto stored = game.StoredPlayer();
    ASSERT_TRUE(stored.exists);
    EXPECT_EQ(stored.Field("Trophies")->AsInteger(), c.trophies);
    EXPECT_EQ(*stored.Field("TotalCoin")->AsText(), "0");
    const DocMap& bottles = *stored.Field("Purchase")->AsMap()->at("Cube").AsMap();
    EXPECT_TRUE(bottles.contains("Cube01"));
    EXPECT_TRUE(bottles.contains("Cube03")) << "the selected bottle was owned";
    EXPECT_EQ(game.Engine().settings().GetString("CurrentBalls"), "Cube03");
    EXPECT_TRUE(game.Assets().bact[2]);
    EXPECT_EQ(game.Globals().CurrentTrophy, std::to_string(c.trophies));

    const auto& popUp = panels::SharedUIManager::PopUpPanel();
    EXPECT_TRUE(popUp.Showing());
    EXPECT_EQ(popUp._titleTxt->text, "Sign-in");
    EXPECT_EQ(popUp._messageTxt->text, "Your coins could not be recovered on this device");
    EXPECT_EQ(log.CountContaining("is missing for a returning player"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerRecoveryTest,
    ::testing::Values(
        LossCase{"the document file deleted",
                 [](const std::filesystem::path& file, const std::string&) { std::filesystem::remove(file); },
                 61, 61},
        LossCase{"the document file emptied",
                 [](const std::filesystem::path& file, const std::string&) {
                     for (const char* suffix : {"-wal", "-shm"})
                         std::filesystem::remove(file.string() + suffix);
                     std::ofstream(file, std::ios::trunc);
                 },
                 20, 61},
        LossCase{"the document deleted by an operator, a better score kept on the device",
                 [](const std::filesystem::path& file, const std::string& id) {
                     ASSERT_TRUE(platform::docdb::DocumentStore(file).Delete("PlayerId", id).Ok());
                 },
                 70, 70},
        LossCase{"the document file deleted, and replies lost while it is made again",
                 [](const std::filesystem::path& file, const std::string&) { std::filesystem::remove(file); },
                 61, 61, 0.5}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A first start has no document to lose: it is a new player, with nothing to tell.
TEST(PlayerRecoveryStartTest, AFirstStartIsANewPlayerWithoutAWord) {
    platform::testing::TempDir dir;
    EconomyGame game(dir.Path());
    ASSERT_TRUE(game.RunUntilLoaded());
    EXPECT_EQ(*game.StoredPlayer().Field("TotalCoin"), DocValue("0"));
    EXPECT_FALSE(panels::SharedUIManager::PopUpPanel().Showing());
}

}  // namespace
}  // namespace economy::testing
