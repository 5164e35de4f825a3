#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/PointerTaps.h"
#include "app/WithoutAdverts.h"
#include "economy/AssetsManager.h"
#include "economy/GlobalValues.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "identity/PlayFabAuthentication.h"
#include "panels/ConsentPanel.h"
#include "panels/SharedUIManager.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace economy::testing {

// One run of the real game on a data folder that may outlive it, so a second run can start on what the
// first one left. The embedded services are the real ones; waits pump their replies as frames do.
class EconomyGame {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // `beforeFirstFrame` runs on the built scene before it starts.
    EconomyGame(const std::filesystem::path& dataDir, const app::GameConfig& config = {},
                bool consentAnswered = true,
                const std::function<void(engine::Engine&)>& beforeFirstFrame = nullptr)
        : engine_(Options(dataDir)) {
        if (consentAnswered) engine_.settings().SetInt("ConsentActive", 1);
        app::BuildGameScene(engine_, app::testing::WithoutAdverts(config), false);
        if (beforeFirstFrame) beforeFirstFrame(engine_);
        engine_.Frame(kFrame, false);
    }

    static engine::EngineOptions Options(const std::filesystem::path& dataDir) {
        engine::EngineOptions options;
        options.width = 180;
        options.height = 320;
        options.dataDir = dataDir.string();
        options.seed = 5;
        return options;
    }

    engine::Engine& Engine() { return engine_; }
    AssetsManager& Assets() { return *AssetsManager::assetsManager(); }
    identity::PlayFabAuthentication& Auth() { return *identity::PlayFabAuthentication::playfabauth(); }
    GlobalValues& Globals() { return *GlobalValues::Instance(); }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) engine_.Frame(kFrame, false);
    }
    // Runs frames until `done` holds; past the first few seconds of game time it also gives the service
    // threads a moment, so a slow machine still gets its replies. False when it never held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 4000) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            engine_.Frame(kFrame, false);
            if (frame > 300) engine_.mainThread.WaitForWork(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool OverlayUp() { return Auth().loadingScreen->ActiveInHierarchy(); }
    // Answers the consent question should the start-up ask it (a folder whose settings were wiped).
    bool RunUntilLoaded(int maxFrames = 4000) {
        return RunUntil(
            [this] {
                const auto* registry = panels::SharedUIManager::Instance();
                const auto* consent = registry ? registry->_consentPanel : nullptr;
                if (consent && consent->CurrentShowState() == panels::ShowState::Show && !answering_) {
                    answering_ = true;
                    app::TapObject(engine_, "ConsentYesButton");
                }
                return Assets().inventoryloaded && !OverlayUp();
            },
            maxFrames);
    }
    void Press(const std::string& name) {
        ASSERT_TRUE(app::TapObject(engine_, name)) << "no active object named " << name;
        RunFrames(2);  // pressed in one frame, released in the next
    }

    // The stored player document, read past the game's own copies.
    platform::docdb::DocumentSnapshot StoredPlayer() {
        platform::docdb::DocumentStore store(std::filesystem::path(engine_.options().dataDir) /
                                             platform::docdb::EmbeddedDocumentDatabase::kFileName);
        auto snapshot = store.Get(AssetsManager::kCollection, AssetsManager::PlayerDocumentId());
        EXPECT_TRUE(snapshot.Ok());
        return snapshot.Ok() ? snapshot.Value() : platform::docdb::DocumentSnapshot{};
    }
    void WriteStoredPlayer(const platform::docdb::DocMap& fields) {
        platform::docdb::DocumentStore store(std::filesystem::path(engine_.options().dataDir) /
                                             platform::docdb::EmbeddedDocumentDatabase::kFileName);
        ASSERT_TRUE(store.Update(AssetsManager::kCollection, AssetsManager::PlayerDocumentId(), fields).Ok());
    }

private:
    engine::Engine engine_;
    bool answering_ = false;
};

}  // namespace economy::testing
