#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"

namespace engine::testing {

// A headless engine (virtual clock, dummy drivers, settings in memory) for tests of engine parts that
// live on scene objects.
class HeadlessEngine : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit HeadlessEngine(std::string assetsDir = "") : engine_(Options(std::move(assetsDir))) {}

    static EngineOptions Options(std::string assetsDir) {
        EngineOptions options;
        options.headless = true;
        options.width = 90;
        options.height = 160;
        options.assetsDir = std::move(assetsDir);
        return options;
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) engine_.Frame(kFrame, false);
    }
    GameObject& Create(const std::string& name, GameObject* parent = nullptr) {
        return engine_.scene().CreateObject(name, parent);
    }

    Engine engine_;
};

}  // namespace engine::testing
