/*
 * Wraps each slot's callback in a click handler, matching slots and callbacks by index. Lay goes
 * through SceneHandler, which saves a button's handler on first sight, so laying again wraps the
 * saved handler and not the previous wrapper.
 */
#include "panels/ButtonSlots.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace panels {

void ButtonSlots::CheckFits(std::size_t slots, std::size_t modelButtons) {
    if (modelButtons > slots) throw std::invalid_argument(kTooManyButtons);
}

ButtonSlots::Action& ButtonSlots::SceneHandler(engine::Button& button) {
    for (Wired& w : wired_)
        if (w.button == &button) return w.sceneHandler;
    wired_.push_back({&button, button.onClick});
    return wired_.back().sceneHandler;
}

void ButtonSlots::Lay(const std::vector<engine::Button*>& slots, const std::vector<Action>& callbacks,
                      const Click& click) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        engine::Button* button = slots[i];
        // A null slot still takes its index: with slots {a, null, b}, b gets the third callback.
        if (!button) continue;
        const bool used = i < callbacks.size();
        button->gameObject().SetActive(used);
        if (!used) continue;
        Action scene = SceneHandler(*button);
        button->onClick = [scene, click, callback = callbacks[i]] {
            if (scene) scene();
            click(callback);
        };
    }
}

}  // namespace panels
