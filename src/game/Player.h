#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

namespace engine {
struct Material;
class Rigidbody2D;
struct Sprite;
class SpriteRenderer;
class TrailRenderer;
}  // namespace engine

namespace game {

class AudioManager;
class GameManager;

// The player piece: judges every contact with a pillar (side hit, ordinary or perfect landing), rides
// the pillar it landed on, and ends the game when it leaves the view.
class Player : public engine::Cloneable<Player, engine::Behaviour> {
public:
    engine::SpriteRenderer* spriteRenderer = nullptr;
    std::shared_ptr<engine::Material> trailMaterial;
    engine::Rigidbody2D* rgdBody2D = nullptr;
    bool onPillar = false;
    float speed = 0.0f;
    engine::SpriteRenderer* State = nullptr;
    std::shared_ptr<engine::Sprite> happyImage;
    std::shared_ptr<engine::Sprite> sadImage;
    // Set by the scene.
    GameManager* manager = nullptr;
    AudioManager* audio = nullptr;

    // Distances from the pillar's centre, compared as 32-bit floats.
    static constexpr float kSideHitDistance = 0.45f;
    static constexpr float kPerfectDistance = 0.05f;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void FixedUpdate() override;
    void OnBecameInvisible() override;
};

}  // namespace game
