#pragma once

#include "engine/core/Behaviour.h"

namespace game {

// Turns its object about z at rotationSpeed degrees per second of game time, so it stands still while
// the game is paused.
class RotationAnimation : public engine::Cloneable<RotationAnimation, engine::Behaviour> {
public:
    int rotationSpeed = 0;
    int direction = 0;      // +1 or -1; 0 is taken as +1
    float rotation = 0.0f;  // this frame's turn in degrees

    void Start() override;
    void Update() override;
};

}  // namespace game
