/*
 * Turns the object each frame by scaled frame time; start-up first replaces a zero direction,
 * which would stop the turn.
 */
#include "game/RotationAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace game {

void RotationAnimation::Start() {
    if (direction == 0) direction = 1;
}

void RotationAnimation::Update() {
    rotation = engine().time.deltaTime * static_cast<float>(rotationSpeed * direction);
    transform().Rotate(rotation);
}

}  // namespace game
