/*
 * Keeps a button's target graphic tinted to match its state and decides whether the button may be
 * used. Copying records where the target sits as a path, and Awake turns that path into a pointer
 * within the new tree. From then on Update recomputes the tint from `interactable`, the groups
 * above and `pressed_`, so a change in any of them shows without a notification.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A target inside the copied tree is found again in the copy (in Awake, once the tree exists); one
// outside it is shared.
Button::Button(const Button& other)
    : Cloneable(other),
      onClick(other.onClick),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      normalColor(other.normalColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor) {
    if (!other.targetGraphic) return;
    const GameObject& root = other.gameObject();
    // Child indices are gathered from the target upwards and reversed below: a target in child 0
    // of the button's child 2 gives 0, 2 and then 2, 0.
    std::vector<int> path;
    const GameObject* at = &other.targetGraphic->gameObject();
    while (at && at != &root) {
        path.push_back(at->transform.SiblingIndex());
        const Transform* parent = at->transform.Parent();
        at = parent ? &parent->gameObject() : nullptr;
    }
    // The walk ran out of parents without meeting the button, so the target is outside and the
    // copied pointer stays.
    if (at != &root) return;
    std::reverse(path.begin(), path.end());
    const auto& components = other.targetGraphic->gameObject().Components();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (components[i].get() == other.targetGraphic) targetComponent_ = i;
    // An empty path is still a set one: it means the target sits on the button's own object.
    targetPath_ = std::move(path);
    // Cleared so the copy cannot tint the original's graphic before Awake has found its own.
    targetGraphic = nullptr;
}

void Button::Awake() {
    if (targetPath_) {
        const GameObject* at = &gameObject();
        for (const int index : *targetPath_) {
            const auto& children = at->transform.Children();
            // If the tree no longer matches the path, the search ends in null and the fallback
            // below applies.
            at = index >= 0 && static_cast<std::size_t>(index) < children.size()
                     ? &children[static_cast<std::size_t>(index)]->gameObject()
                     : nullptr;
            if (!at) break;
        }
        if (at && targetComponent_ < at->Components().size())
            targetGraphic = dynamic_cast<Graphic*>(at->Components()[targetComponent_].get());
        targetPath_.reset();
    }
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
    ApplyTint();
}

const std::vector<const CanvasGroup*>& Button::Groups() const {
    const std::uint64_t version = gameObject().scene().StructureVersion();
    if (groupsVersion_ == version) return groups_;
    // The cached pointers hold only for this structure version, so attaching or removing a group
    // has to change it.
    groupsVersion_ = version;
    groups_.clear();
    for (const Transform* t = &transform(); t; t = t->Parent())
        for (const auto& c : t->gameObject().Components())
            if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get())) groups_.push_back(group);
    return groups_;
}

bool Button::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    for (const CanvasGroup* group : Groups())
        if (!group->interactable) return false;
    return true;
}

void Button::SetPressed(bool pressed) {
    pressed_ = pressed;
    ApplyTint();
}

void Button::ApplyTint() {
    if (!targetGraphic) return;
    // Disabled wins over pressed.
    if (!IsInteractable())
        targetGraphic->stateTint = disabledColor;
    else
        targetGraphic->stateTint = pressed_ ? pressedColor : normalColor;
}

// Interactable can change at any time (it is a plain field), so the tint follows it each frame.
void Button::Update() { ApplyTint(); }

void Button::OnDisable() {
    // Forgotten here so the button does not come back looking pressed when it is enabled again.
    pressed_ = false;
    if (targetGraphic) targetGraphic->stateTint = Color{};
}

}  // namespace engine
