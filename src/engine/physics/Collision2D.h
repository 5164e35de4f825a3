#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// A contact that began during the last physics step, as seen by one of the two objects.
struct Collision2D {
    GameObject* gameObject = nullptr;  // the other object
    Vec2 point{};                      // a world point of the contact
    Vec2 relativeVelocity{};           // other's velocity minus ours at the time of the step
};

}  // namespace engine
