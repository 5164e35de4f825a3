#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/PointerTaps.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "platform/TempDir.h"

namespace game::testing {

// The play of the real scene, without the online services and the economy, on a headless engine (small
// offscreen target, virtual clock, temp data folder): it is at the menu after one frame.
class GameFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit GameFixture(std::uint64_t seed = 7) : engine_(Options(data_.Path().string(), seed)) {
        app::BuildPlayScene(engine_, app::GameConfig{}, urlOpener_);
        RunFrames(1);
    }

    static engine::EngineOptions Options(const std::string& dataDir, std::uint64_t seed) {
        engine::EngineOptions options;
        options.headless = true;
        options.width = 180;
        options.height = 320;
        options.dataDir = dataDir;
        options.seed = seed;
        return options;
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) engine_.Frame(kFrame, false);
    }
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    void Press(const std::string& name) {
        ASSERT_TRUE(app::TapObject(engine_, name)) << "no active object named " << name;
        RunFrames(2);
    }
    // A tap on the empty middle of the screen.
    void TapEmpty() {
        app::TapScreen(engine_, {engine_.render().Width() * 0.5f, engine_.render().Height() * 0.35f});
        RunFrames(2);
    }

    GameManager& Manager() { return *GameManager::Instance(); }
    UIManager& Screens() { return *Manager().uIManager; }
    ScoreManager& Score() { return *ScoreManager::Instance(); }
    Player& Piece() { return *Manager().player->GetComponent<Player>(); }

    engine::GameObject* PillarWithIndex(int index) {
        for (engine::GameObject* pillar : engine_.scene().FindGameObjectsWithTag("Obstacle"))
            if (pillar->GetComponent<Obstacle>()->index == index) return pillar;
        return nullptr;
    }

    // Puts the piece just above a pillar, `dx` right of its centre, falling straight down, and runs
    // until the contact has been judged.
    void DropOnPillar(int index, float dx) {
        engine::GameObject* pillar = PillarWithIndex(index);
        ASSERT_NE(pillar, nullptr);
        const engine::Vec3 top = pillar->transform.Position();
        Manager().cam->transform().SetPosition({top.x, 0.0f, -10.0f});
        Manager().player->transform.SetPosition({top.x + dx, top.y + 0.45f, 0.0f});
        Manager().playerBody->SetVelocity({0.0f, 0.0f});
        Manager().inAir = true;
        for (int i = 0; i < 60 && Manager().inAir && Screens().gameState == GameState::PLAYING; ++i)
            RunFrames(1);
    }

    platform::testing::TempDir data_;
    engine::testing::RecordingUrlOpener urlOpener_;
    engine::Engine engine_;
};

}  // namespace game::testing
