/*
 * Keeps the problem line equal to its stored text, empties it on enabling and turns the spinner
 * each frame.
 */
#include "panels/LoadingOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace panels {

void LoadingOverlay::ShowProblem(const std::string& text) {
    problem_ = text;
    if (message) message->text = text;
}

void LoadingOverlay::ClearProblem() { ShowProblem(""); }

void LoadingOverlay::OnEnable() { ClearProblem(); }

void LoadingOverlay::Update() {
    if (!spinner) return;
    // At 270, a frame of 0.02 s turns it by -5.4.
    spinner->transform.Rotate(-spinSpeed * engine().time.unscaledDeltaTime);
}

}  // namespace panels
