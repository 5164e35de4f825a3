#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/PointerTaps.h"
#include "app/WithoutAdverts.h"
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
#include "identity/PlayFabAuthentication.h"
#include "panels/ConsentPanel.h"
#include "panels/SharedUIManager.h"
#include "platform/TempDir.h"

namespace game::testing {

// The real scene on a headless engine (small offscreen target, virtual clock, temp data folder). By
// default only its play, without the online services and the economy: it is at the menu after one frame.
class GameFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // The play alone, or the whole game with its services, waited for until its start-up is over.
    enum class Scene { PlayAlone, WholeGame };

    explicit GameFixture(std::uint64_t seed = 7, int width = 180, int height = 320,
                         Scene scene = Scene::PlayAlone)
        : engine_(Options(data_.Path().string(), seed, width, height)) {
        if (scene == Scene::PlayAlone) {
            app::BuildPlayScene(engine_, app::GameConfig{}, urlOpener_);
            RunFrames(1);
            return;
        }
        app::BuildGameScene(engine_, app::testing::WithoutAdverts(), false);
        RunFrames(1);
        WaitForStartUp();
    }

    // The sign-in's loading overlay covers the menu for a few seconds of game time, until the embedded
    // services have answered; the tests start from the menu a player sees after it.
    void WaitForStartUp() {
        const auto* auth = identity::PlayFabAuthentication::playfabauth();
        for (int frame = 0;
             frame < 3000 && auth && auth->loadingScreen && auth->loadingScreen->ActiveInHierarchy();
             ++frame) {
            AnswerConsent();
            RunFrames(1);
            if (frame > 240) engine_.mainThread.WaitForWork(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(auth && auth->loadingScreen && auth->loadingScreen->ActiveInHierarchy());
    }

    // A fresh data folder asks the consent question over the loading screen, with the game clock stopped.
    void AnswerConsent() {
        const auto* registry = panels::SharedUIManager::Instance();
        const auto* consent = registry ? registry->_consentPanel : nullptr;
        if (consent && consent->CurrentShowState() == panels::ShowState::Show)
            app::TapObject(engine_, "ConsentYesButton");
    }

    static engine::EngineOptions Options(const std::string& dataDir, std::uint64_t seed, int width,
                                         int height) {
        engine::EngineOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.screenShape = app::kScreenShape;
        options.dataDir = dataDir;
        options.seed = seed;
        return options;
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) engine_.Frame(kFrame, false);
    }
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(std::lround(seconds * 60.0f))); }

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
