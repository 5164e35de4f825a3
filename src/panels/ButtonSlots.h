#pragma once

#include <functional>
#include <vector>

namespace engine {
class Button;
}

namespace panels {

// The button slots of a pop-up: lays a model's callbacks onto the slot controls. Slots beyond the
// model are switched off; each slot in use loses the click handler an earlier model gave it (handlers
// wired by the scene stay) and gets one that runs `click` with the model button's callback.
class ButtonSlots {
public:
    using Action = std::function<void()>;

    // Throws std::invalid_argument("Too Many Buttons") when the model has more buttons than slots.
    static void CheckFits(std::size_t slots, std::size_t modelButtons);
    void Lay(const std::vector<engine::Button*>& slots, const std::vector<Action>& callbacks,
             const std::function<void(const Action&)>& click);

private:
    struct Added {
        engine::Button* button;
        std::uint64_t handler;
    };
    std::vector<Added> added_;
};

}  // namespace panels
