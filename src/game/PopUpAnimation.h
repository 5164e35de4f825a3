#pragma once

#include <cstdint>

#include "engine/anim/Ease.h"
#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace game {

// Scales a pop-up in each time it is enabled: from (scaleX, scaleY) to full size over showTime with
// showEase. The tween runs on real time, so a pop-up over the paused game still opens.
class PopUpAnimation : public engine::Cloneable<PopUpAnimation, engine::Behaviour> {
public:
    bool scalePopUp = false;
    engine::GameObject* PopUps = nullptr;
    float showTime = 0.3f;
    float hideTime = 0.2f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    engine::Ease showEase = engine::Ease::OutBack;
    engine::Ease hideEase = engine::Ease::InBack;
    engine::GameObject* tweenGo = nullptr;  // the object to scale; this object when not set

    void OnEnable() override;
    void ShowPopUpAnimation();

private:
    std::uint64_t tween_ = 0;
};

}  // namespace game
