#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/ScriptedInput.h"
#include "app/WithoutAdverts.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "identity/PlayFabAuthentication.h"
#include "platform/TempDir.h"

namespace app {
namespace {

std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// Everything a change of physics, ordering or randomness would move.
std::string EndState(engine::Engine& engine) {
    const game::GameManager& manager = *game::GameManager::Instance();
    char line[160];
    std::string state;
    const engine::Vec3 p = manager.player->transform.Position();
    std::snprintf(line, sizeof line, "state=%d score=%d current=%d player=%.3f,%.3f index=%d\n",
                  static_cast<int>(manager.uIManager->gameState),
                  game::ScoreManager::Instance()->currentScore, game::ScoreManager::Instance()->current, p.x,
                  p.y, manager.obstacleIndex);
    state += line;
    for (engine::GameObject* pillar : engine.scene().FindGameObjectsWithTag("Obstacle")) {
        const engine::Vec3 q = pillar->transform.Position();
        std::snprintf(line, sizeof line, "pillar %d %.3f,%.3f\n",
                      pillar->GetComponent<game::Obstacle>()->index, q.x, q.y);
        state += line;
    }
    return state;
}

// `idleFrames` more frames pass on the menu before the script starts, as a slower start-up would.
std::string PlayScript(std::uint64_t seed, int idleFrames) {
    platform::testing::TempDir data;
    engine::EngineOptions options;
    options.width = 180;
    options.height = 320;
    options.dataDir = data.Path().string();
    options.seed = seed;
    engine::Engine engine(options);
    // Answered before, so the start-up does not stop the clock for the consent question.
    engine.settings().SetInt("ConsentActive", 1);
    BuildGameScene(engine, testing::WithoutAdverts(), false);
    // The script starts once the sign-in overlay, shown on the first frame, has left the menu.
    engine.Frame(1.0f / 60.0f, false);
    const auto* auth = identity::PlayFabAuthentication::playfabauth();
    for (int frame = 0; frame < 3000 && auth->loadingScreen->ActiveInHierarchy(); ++frame) {
        engine.Frame(1.0f / 60.0f, false);
    }
    for (int frame = 0; frame < idleFrames; ++frame) engine.Frame(1.0f / 60.0f, false);
    // Frames and physics steps line up every six frames of game time; starting there keeps the steps'
    // phase the same however long the loading took.
    while (std::llround(engine.time.time * 60.0) % 6 != 0) engine.Frame(1.0f / 60.0f, false);
    std::string script = "30 press PlayButton\n";
    for (int frame = 60; frame < 1200; frame += 53) script += std::to_string(frame) + " tap 0.5 0.6\n";
    const ScriptedInput input = ScriptedInput::Parse(script);
    for (long long frame = 1; frame <= 1200; ++frame) {
        input.Apply(frame, engine);
        engine.Frame(1.0f / 60.0f, false);
    }
    return EndState(engine);
}

TEST(DeterminismTest, ASeededScriptedGameEndsInTheStoredState) {
    const std::string state = PlayScript(7, 0);
    EXPECT_EQ(state, PlayScript(7, 0));
    EXPECT_EQ(state, PlayScript(7, 90)) << "how long the menu waited changed the game";
    EXPECT_EQ(Fnv1a(state), 1736015548u) << state;
}

}  // namespace
}  // namespace app
