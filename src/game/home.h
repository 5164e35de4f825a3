#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace game {

// The main menu's tab selector: each time the menu is enabled, every other tab's mark goes off and
// `selected` comes on, so the menu always opens on its home tab.
class home : public engine::Cloneable<home, engine::Behaviour> {
public:
    std::vector<engine::GameObject*> unselected;
    engine::GameObject* selected = nullptr;

    void OnEnable() override;
};

}  // namespace game
