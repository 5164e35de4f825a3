/*
 * Sets the object to its start size and full opacity, then leaves the engine's tweens to grow it
 * and, where it has a CanvasGroup, fade it over the same duration.
 */
#include "economy/Firework.h"

#include "engine/anim/Tweener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace economy {

void Firework::Start() {
    engine::GameObject& self = gameObject();
    self.transform.localScale = {startScale, startScale, 1.0f};
    engine().tweens().Scale(self, {endScale, endScale, 1.0f}, duration, engine::Ease::OutCubic);
    if (auto* group = self.GetComponent<engine::CanvasGroup>()) {
        group->alpha = 1.0f;
        engine().tweens().Value(&self, 1.0f, 0.0f, duration, [group](float alpha) { group->alpha = alpha; });
    }
}

}  // namespace economy
