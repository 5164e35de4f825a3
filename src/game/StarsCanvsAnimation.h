#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class StarsAnimation;

// Opens and closes a group of star icons together; bound to buttons of the scene.
class StarsCanvsAnimation : public engine::Cloneable<StarsCanvsAnimation, engine::Behaviour> {
public:
    std::vector<StarsAnimation*> starAnimation;

    void Open();
    void Close();
};

}  // namespace game
