#pragma once

#include "engine/core/Behaviour.h"

namespace game {
class UIManager;
}

namespace app {

// Desktop keys for what the screen's buttons do: Escape pauses a running game and resumes a paused one.
class KeyboardShortcuts : public engine::Cloneable<KeyboardShortcuts, engine::Behaviour> {
public:
    game::UIManager* uIManager = nullptr;

    void Update() override;
};

}  // namespace app
