/*
 * Clears the other marks before setting selected, so an object listed in both ends up on.
 */
#include "game/home.h"

#include "engine/core/GameObject.h"

namespace game {

void home::OnEnable() {
    for (engine::GameObject* object : unselected)
        if (object) object->SetActive(false);
    if (selected) selected->SetActive(true);
}

}  // namespace game
