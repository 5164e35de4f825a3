#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class GameObject;
class SpriteRenderer;
}  // namespace engine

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
    float FlightHeight();

    // What FlightHeight found, for the scene's structure and the target it was found for.
    std::uint64_t lookedUpAt_ = 0;
    const engine::GameObject* lookedUpFor_ = nullptr;
    const engine::Camera* camera_ = nullptr;
    const engine::SpriteRenderer* body_ = nullptr;
};

}  // namespace game
