/*
 * Gathers input between frames: what happened in a frame is wiped at its end, while the pointer's
 * position and held state carry over.
 */
#include "engine/core/Input.h"

namespace engine {

void Input::PushPointerDown(Vec2 screen) {
    position_ = screen;
    pressedThisFrame_ = true;
    held_ = true;
    events_.push_back({true, screen});
}

void Input::PushPointerUp(Vec2 screen) {
    position_ = screen;
    releasedThisFrame_ = true;
    held_ = false;
    events_.push_back({false, screen});
}

void Input::PushPointerMove(Vec2 screen) { position_ = screen; }

void Input::PushWheel(float notches) { wheel_ += notches; }

void Input::PushKeyDown(const std::string& key) {
    keysThisFrame_.insert(key);
    edits_.push_back({false, key});
}

void Input::PushText(const std::string& text) {
    if (!text.empty()) edits_.push_back({true, text});
}

void Input::PushTap(Vec2 screen) {
    PushPointerDown(screen);
    // The release waits for EndFrame, so readers see the button held for one whole frame.
    releasesNextFrame_.push_back(screen);
}

void Input::EndFrame() {
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    wheel_ = 0.0f;
    events_.clear();
    keysThisFrame_.clear();
    edits_.clear();
    const auto releases = std::move(releasesNextFrame_);
    releasesNextFrame_.clear();
    // Pushed after the clearing above, which would otherwise wipe the release before the next
    // frame could read it.
    for (Vec2 at : releases) PushPointerUp(at);
}

}  // namespace engine
