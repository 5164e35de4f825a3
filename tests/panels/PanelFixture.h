#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/HeadlessEngine.h"
#include "engine/anim/Animator.h"
#include "engine/platform/RecordingUrlOpener.h"

namespace panels::testing {

// A headless engine with a virtual clock of 1/60 s a frame and settings in memory, with helpers for
// panels.
class PanelFixture : public engine::testing::HeadlessEngine {
protected:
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
};

using engine::testing::RecordingUrlOpener;

}  // namespace panels::testing
