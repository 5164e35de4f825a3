#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "economy/GlobalValues.h"
#include "economy/PromotionList.h"
#include "economy/PromotionLoader.h"
#include "economy/StartUpSequence.h"
#include "engine/HeadlessEngine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "panels/LoadingOverlay.h"
#include "platform/TempDir.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace economy::testing {

// The economy's jobs on a bare headless engine instead of the whole game: a behaviour to run their
// routines, the loading overlay (up, as the sign-in leaves it), the global values with a signed-in
// session, the real embedded document database and the start-up with a promotion that has no tile.
// Each service reply lands on the frame after its request.
class EconomyJobs : public engine::testing::HeadlessEngine {
protected:
    class Host : public engine::Cloneable<Host, engine::Behaviour> {};

    static constexpr const char* kPlayFabId = "A1B2C3";
    static constexpr const char* kPlayerName = "Ann";

    EconomyJobs()
        : globals(Create("GlobalValues").AddComponent<GlobalValues>()),
          host(Create("AssetsManager").AddComponent<Host>()),
          loading(Create("LoadingScreen")),
          overlay(loading.AddComponent<panels::LoadingOverlay>()),
          db(engine_.mainThread, DatabaseOptions(dir)),
          promotion(db, engine_.settings(), games, nullptr),
          startUp(host, &loading, promotion) {
        globals.session.Begin(kPlayFabId, kPlayerName);
    }

    static platform::docdb::EmbeddedDocumentDatabase::Options DatabaseOptions(
        const platform::testing::TempDir& folder) {
        platform::docdb::EmbeddedDocumentDatabase::Options options;
        options.dataDir = folder.Path();
        return options;
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int frame = 0; frame < maxFrames && !done(); ++frame) RunFrames(1);
        return done();
    }
    void WriteStoredPlayer(const platform::docdb::DocMap& document) {
        platform::docdb::DocumentStore store(dir.Path() /
                                             platform::docdb::EmbeddedDocumentDatabase::kFileName);
        ASSERT_TRUE(store
                        .Set("PlayerId", globals.session.DocumentId(), document,
                             platform::docdb::SetOptions::Overwrite)
                        .Ok());
    }
    static platform::ServiceError Unavailable() {
        return platform::ServiceError::Make(platform::ErrorCode::Unavailable, "service down");
    }

    GlobalValues& globals;
    Host& host;
    engine::GameObject& loading;
    panels::LoadingOverlay& overlay;
    platform::testing::TempDir dir;
    platform::docdb::EmbeddedDocumentDatabase db;
    PromotionList games;
    PromotionLoader promotion;
    StartUpSequence startUp;
};

}  // namespace economy::testing
