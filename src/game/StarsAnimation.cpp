/*
 * Fades a CanvasGroup in or out through a single tween whose id is kept, so a show and a hide
 * never run against each other.
 */
#include "game/StarsAnimation.h"

#include "engine/anim/Tweener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

void StarsAnimation::Awake() { myCanvas = gameObject().GetComponent<engine::CanvasGroup>(); }

void StarsAnimation::OnEnable() { ShowAnimation(); }

void StarsAnimation::ShowAnimation() {
    if (!myCanvas) {
        engine::LogWarning("StarsAnimation on '" + gameObject().name + "' has no CanvasGroup to fade");
        return;
    }
    // FadeTo starts from the alpha it finds, so without this reset a star that is still visible
    // would not fade in from nothing.
    myCanvas->alpha = 0.0f;
    // With delayAnimation 0.2, sibling 0 starts at once and sibling 2 after 0.4 s.
    FadeTo(fadeValue, timeAnimation, delayAnimation * static_cast<float>(transform().SiblingIndex()));
}

void StarsAnimation::HideAnimation() {
    if (!myCanvas) return;
    FadeTo(0.0f, kHideSeconds, 0.0f);
}

// One fade at a time: a new one takes over from wherever the last one got to.
void StarsAnimation::FadeTo(float alpha, float seconds, float delay) {
    engine::Tweener& tweens = engine().tweens();
    tweens.Cancel(tween_);
    engine::CanvasGroup* group = myCanvas;
    tween_ = tweens.Value(&gameObject(), group->alpha, alpha, seconds, [group](float a) { group->alpha = a; })
                 .SetDelay(delay)
                 .SetIgnoreTimeScale()
                 .Id();
}

}  // namespace game
