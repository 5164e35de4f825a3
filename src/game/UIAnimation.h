#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class CanvasGroup;
class GameObject;
}  // namespace engine

namespace game {

// Fades a menu item in when it is first enabled, half a second after the sibling before it, so a row
// of items appears one after another. The starting opacity is the scene's.
class UIAnimation : public engine::Cloneable<UIAnimation, engine::Behaviour> {
public:
    static constexpr float kFadeSeconds = 0.4f;
    static constexpr float kDelayPerSibling = 0.5f;

    engine::GameObject* trophy = nullptr;
    engine::CanvasGroup* canvaseGroup = nullptr;

    void Awake() override;
    void Start() override;
};

}  // namespace game
