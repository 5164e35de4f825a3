#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace game {

class UIManager;

// Glides the camera to the right after the player during play, never back. Vertically it rests at
// `floorY`; only while the piece flies does it rise with it (and sink back, never below `floorY`), so the
// piece's top stays `headroom` under the view's top: a jump never leaves the view by its top, while a
// piece that a rising pillar carries out of the top still does.
class CameraFollowTarget : public engine::Cloneable<CameraFollowTarget, engine::Behaviour> {
public:
    engine::GameObject* TargetXFollow = nullptr;
    float speed = 6.0f;
    float xOffset = 0.0f;
    UIManager* uIManager = nullptr;
    float interpolation = 0.0f;
    engine::Vec3 position{};
    float floorY = 0.0f;
    float headroom = 0.5f;

    void LateUpdate() override;

private:
    float FlightHeight() const;
};

}  // namespace game
