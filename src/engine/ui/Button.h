#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class CanvasGroup;
class Graphic;

// A control that runs onClick when a pointer is pressed and released over it. The UiSystem decides what
// the pointer is over (the topmost hit element, or the nearest button above it in the hierarchy); the
// button takes part only while it, and every CanvasGroup above it, is interactable. targetGraphic
// (by default the object's own Image or Text) is tinted to show the pressed and disabled states.
class Button : public Cloneable<Button, Behaviour> {
public:
    Button() = default;
    Button(const Button& other);

    std::function<void()> onClick;
    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    // Called by the UiSystem as a press starts and ends.
    void SetPressed(bool pressed);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void ApplyTint();
    // The CanvasGroups on this object and above it, looked up again only after the scene's structure
    // changed: the tint is checked every frame.
    const std::vector<const CanvasGroup*>& Groups() const;

    bool pressed_ = false;
    // For a copy whose target lies inside the copied tree: child indices from the button's object down to
    // the target's object, and the target's place among that object's components.
    std::optional<std::vector<int>> targetPath_;
    std::size_t targetComponent_ = 0;
    mutable std::vector<const CanvasGroup*> groups_;
    mutable std::uint64_t groupsVersion_ = 0;
};

}  // namespace engine
