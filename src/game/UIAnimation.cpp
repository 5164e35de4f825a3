/*
 * Looks up the CanvasGroup in Awake and starts one delayed fade to full opacity in Start, on
 * unscaled time so a pause does not hold it.
 */
#include "game/UIAnimation.h"

#include "engine/anim/Tweener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

void UIAnimation::Awake() { canvaseGroup = gameObject().GetComponent<engine::CanvasGroup>(); }

void UIAnimation::Start() {
    if (!canvaseGroup) {
        engine::LogWarning("UIAnimation on '" + gameObject().name + "' has no CanvasGroup to fade");
        return;
    }
    engine::CanvasGroup* group = canvaseGroup;
    // Sibling 0 fades at once, sibling 2 after 1.0 s.
    const float delay = kDelayPerSibling * static_cast<float>(transform().SiblingIndex());
    engine()
        .tweens()
        .Value(&gameObject(), group->alpha, 1.0f, kFadeSeconds,
               [group](float alpha) { group->alpha = alpha; })
        .SetDelay(delay)
        .SetIgnoreTimeScale();
}

}  // namespace game
