#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace app {

// Rides on the pillar template, so each pillar made from it joins one shared list when it wakes and
// leaves it when it is destroyed. The autoplay bot reads the pillars from here instead of searching the
// scene by tag every frame. A pillar that is marked for destruction stays listed until the frame's end.
class PillarRoster : public engine::Cloneable<PillarRoster, engine::Behaviour> {
public:
    const std::vector<engine::GameObject*>& Pillars() const { return *pillars_; }

    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<std::vector<engine::GameObject*>> pillars_ =
        std::make_shared<std::vector<engine::GameObject*>>();
};

}  // namespace app
