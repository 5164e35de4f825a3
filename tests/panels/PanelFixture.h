#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/platform/UrlOpener.h"

namespace panels::testing {

// A headless engine with a virtual clock of 1/60 s a frame and settings in memory.
class PanelFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    PanelFixture() : engine_(Options()) {}

    static engine::EngineOptions Options() {
        engine::EngineOptions options;
        options.headless = true;
        options.width = 90;
        options.height = 160;
        return options;
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) engine_.Frame(kFrame, false);
    }

    // An object that starts hidden, as panels are laid out in the scene.
    engine::GameObject& HiddenObject(const std::string& name) {
        engine::GameObject& object = engine_.scene().CreateObject(name);
        object.SetActive(false);
        return object;
    }

    // "Show" and "Hide" states of `seconds` each, played on real time like the game's panels.
    static engine::Animator& AddTransitions(engine::GameObject& object, float seconds) {
        auto& animator = object.AddComponent<engine::Animator>();
        for (const char* state : {"Show", "Hide"}) {
            engine::AnimationClip clip;
            clip.length = seconds;
            animator.AddState(state, clip);
        }
        animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
        return animator;
    }

    engine::Engine engine_;
};

// The one platform service the prompts use, recording what it was asked to open.
class RecordingUrlOpener : public engine::UrlOpener {
public:
    void OpenURL(const std::string& address) override { opened.push_back(address); }
    std::vector<std::string> opened;
};

}  // namespace panels::testing
