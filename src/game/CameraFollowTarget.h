#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace game {

class UIManager;

// Glides the camera to the right after the player during play, never back and never vertically.
class CameraFollowTarget : public engine::Cloneable<CameraFollowTarget, engine::Behaviour> {
public:
    engine::GameObject* TargetXFollow = nullptr;
    float speed = 6.0f;
    float xOffset = 0.0f;
    UIManager* uIManager = nullptr;
    float interpolation = 0.0f;
    engine::Vec3 position{};

    void LateUpdate() override;
};

}  // namespace game
