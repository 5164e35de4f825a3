#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Rigidbody2D;
}

namespace game {

class GameManager;

// A pillar: still until the player first lands on it, then it slides up (even index) or down (odd index)
// at a constant speed for the rest of its life. It removes itself once it has left the view behind the
// camera or sunk far below.
class Obstacle : public engine::Cloneable<Obstacle, engine::Behaviour> {
public:
    int index = 0;
    engine::Rigidbody2D* rgdbody2D = nullptr;
    bool active = false;
    float speed = 0.0f;
    GameManager* manager = nullptr;  // set by the scene on the template, so every clone has it

    static constexpr float kMovingMass = 100.0f;
    static constexpr float kSunkDepth = -10.0f;

    void Awake() override;
    void FixedUpdate() override;
    void OnBecameInvisible() override;
    float MoveObstacle();
};

}  // namespace game
