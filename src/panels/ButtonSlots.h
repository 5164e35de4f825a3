#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {
class Button;
}

namespace panels {

// The button slots of a pop-up: lays a model's callbacks onto the slot controls. Slots beyond the
// model are switched off and keep their handlers; each slot in use drops the handler an earlier model
// gave it (the one the scene wired stays, and runs first) and gets one that runs `click` with the model
// button's callback.
class ButtonSlots {
public:
    using Action = std::function<void()>;
    using Click = std::function<void(const Action& callback)>;

    static constexpr const char* kTooManyButtons = "Too Many Buttons";

    // Throws std::invalid_argument("Too Many Buttons") when the model has more buttons than slots.
    static void CheckFits(std::size_t slots, std::size_t modelButtons);
    void Lay(const std::vector<engine::Button*>& slots, const std::vector<Action>& callbacks,
             const Click& click);

private:
    // The handler a slot had before any model touched it.
    Action& SceneHandler(engine::Button& button);

    struct Wired {
        engine::Button* button;
        Action sceneHandler;
    };
    std::vector<Wired> wired_;
};

}  // namespace panels
