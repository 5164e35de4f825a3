#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Pointer and key state of the current frame. Platform events (SDL, scripted input, the autoplay bot) are
// pushed in before the frame runs; behaviours read them during the frame. Screen coordinates are pixels
// with the origin at the lower-left corner and y growing upwards.
class Input {
public:
    // Producers (SDL translation, scripted input, tests).
    void PushPointerDown(Vec2 screen);
    void PushPointerUp(Vec2 screen);
    void PushPointerMove(Vec2 screen);
    // A turn of the mouse wheel over the pointer's position: notches, positive away from the player
    // (the view moves up to show what lies above).
    void PushWheel(float notches);
    void PushKeyDown(const std::string& key);
    // Text typed (UTF-8), as SDL's text input or a script hands it over.
    void PushText(const std::string& text);
    // A person's tap: pressed in this frame, released in the next one.
    void PushTap(Vec2 screen);

    // Readers. Button 0 is the primary pointer (first mouse button or first touch).
    bool GetMouseButtonDown(int button) const { return button == 0 && pressedThisFrame_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && releasedThisFrame_; }
    // Held down: pressed in this or an earlier frame and not released since.
    bool GetMouseButton(int button) const { return button == 0 && held_; }
    // The wheel's turn in this frame, in notches.
    float mouseScrollDelta() const { return wheel_; }
    Vec2 mousePosition() const { return position_; }
    bool GetKeyDown(const std::string& key) const { return keysThisFrame_.contains(key); }

    // Where this frame's presses and releases happened, in order, for the user interface.
    struct PointerEvent {
        bool down;
        Vec2 position;
    };
    const std::vector<PointerEvent>& PointerEvents() const { return events_; }

    // This frame's typing, in order, for the focused text field: text typed, or a key pressed (held
    // editing keys repeat).
    struct TextEdit {
        bool typed;
        std::string value;
    };
    const std::vector<TextEdit>& TextEdits() const { return edits_; }

    // Called by the engine at the end of a frame: the next frame starts with no new presses.
    void EndFrame();

private:
    Vec2 position_{};
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    bool held_ = false;
    float wheel_ = 0.0f;
    std::vector<PointerEvent> events_;
    std::vector<Vec2> releasesNextFrame_;
    std::unordered_set<std::string> keysThisFrame_;
    std::vector<TextEdit> edits_;
};

}  // namespace engine
