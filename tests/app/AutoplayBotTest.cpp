#include "app/AutoplayBot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "economy/GlobalValues.h"
#include "engine/core/Engine.h"
#include "game/GameManager.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "platform/TempDir.h"

namespace app {
namespace {

// What a seeded autoplay run printed, and the score of every loss that offered a continue, as the game
// itself held it on the game-over screen.
struct BotRun {
    std::vector<nlohmann::json> games;
    std::vector<int> offeredAt;
    int threshold = 0;
    std::string printed;
};

// The whole game with the house adverts, run frame by frame as the program runs it with --autoplay.
BotRun Play(int games, std::uint64_t seed) {
    platform::testing::TempDir data;
    engine::EngineOptions options;
    options.width = 90;
    options.height = 160;
    options.dataDir = data.Path().string();
    options.seed = seed;
    engine::Engine engine(options);
    BuildGameScene(engine, GameConfig{}, true);
    std::ostringstream out;
    AutoplayBot bot(games, seed, out);
    BotRun run;
    run.threshold = economy::GlobalValues::Instance()->playerrealive;
    game::GameState last = game::GameState::MENU;
    for (long long frame = 0; frame < 200000 && !bot.Done(); ++frame) {
        bot.BeforeFrame(engine);
        engine.Frame(1.0f / 60.0f, false);
        bot.AfterFrame();
        const game::GameState now = game::GameManager::Instance()->uIManager->gameState;
        if (last == game::GameState::PLAYING && now == game::GameState::GAMEOVER)
            run.offeredAt.push_back(game::ScoreManager::Instance()->current);
        last = now;
    }
    run.printed = out.str();
    std::istringstream lines(run.printed);
    for (std::string line; std::getline(lines, line);) run.games.push_back(nlohmann::json::parse(line));
    return run;
}

// A game lost above the continue threshold watches a rewarded video, closes it and plays on from the
// score it lost with; its line says so. The seed's first game ends below the threshold, its second
// continues.
TEST(AutoplayBotTest, ALossAboveTheThresholdWatchesTheAdvertAndPlaysOnFromTheRestoredScore) {
    const BotRun run = Play(2, 5);
    ASSERT_EQ(run.games.size(), 2u) << run.printed;
    const nlohmann::json& shortGame = run.games[0];
    EXPECT_LT(shortGame["score"].get<int>(), run.threshold);
    EXPECT_EQ(shortGame["rewards"], 0);
    EXPECT_EQ(shortGame["restored"], 0);
    EXPECT_EQ(shortGame["ads"], 1) << "the interstitial at the press of Play";

    const nlohmann::json& continued = run.games[1];
    ASSERT_EQ(run.offeredAt.size(), 2u) << "two continues offered: the one taken, then the last loss";
    EXPECT_GE(run.offeredAt[0], run.threshold);
    EXPECT_EQ(continued["restored"], run.offeredAt[0]) << run.printed;
    EXPECT_EQ(continued["rewards"], 1);
    EXPECT_EQ(continued["ads"], 2) << "the interstitial and the rewarded video";
    EXPECT_EQ(continued["score"], run.offeredAt[1]) << "one continue a game: the second loss ends it";
    EXPECT_GT(continued["score"].get<int>(), continued["restored"].get<int>());

    EXPECT_EQ(Play(2, 5).printed, run.printed) << "the same seed plays the same games";
}

}  // namespace
}  // namespace app
