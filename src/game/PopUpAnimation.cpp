#include "game/PopUpAnimation.h"

#include "engine/anim/Tweener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace game {

void PopUpAnimation::OnEnable() { ShowPopUpAnimation(); }

void PopUpAnimation::ShowPopUpAnimation() {
    if (!tweenGo) tweenGo = &gameObject();
    engine::Tweener& tweens = engine().tweens();
    // A pop-up opened again before its last entrance ended starts over rather than fighting it.
    tweens.Cancel(tween_);
    tweenGo->transform.localScale = {scaleX, scaleY, 0.0f};
    tween_ = tweens.Scale(*tweenGo, {1.0f, 1.0f, 1.0f}, showTime, showEase).SetIgnoreTimeScale().Id();
}

}  // namespace game
