#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine {
class CanvasGroup;
}

namespace game {

// Fades a star icon in each time it is enabled, delayAnimation seconds after the sibling before it,
// and out again on HideAnimation.
class StarsAnimation : public engine::Cloneable<StarsAnimation, engine::Behaviour> {
public:
    static constexpr float kHideSeconds = 0.4f;

    engine::CanvasGroup* myCanvas = nullptr;
    float fadeValue = 1.0f;
    float timeAnimation = 0.0f;
    float delayAnimation = 0.0f;

    void Awake() override;
    void OnEnable() override;

    void ShowAnimation();
    void HideAnimation();

private:
    void FadeTo(float alpha, float seconds, float delay);

    std::uint64_t tween_ = 0;
};

}  // namespace game
