/*
 * Sets a pillar sliding when Player lands on it and destroys it once it is out of view and no
 * longer needed. MoveObstacle returns the slide speed, which Player copies so that piece and
 * pillar travel together.
 */
#include "game/Obstacle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"

namespace game {

// A clone carries the template's pointer, so the body is looked up on the pillar itself.
void Obstacle::Awake() { rgdbody2D = gameObject().GetComponent<engine::Rigidbody2D>(); }

float Obstacle::MoveObstacle() {
    if (active) return speed;
    // The starting pillar stays still and reports its speed of 0.
    if (index < 1) return speed;
    const float obstacleSpeed = manager->obstacleSpeed;
    speed = index % 2 == 0 ? obstacleSpeed : -obstacleSpeed;
    rgdbody2D->SetBodyType(engine::BodyType::Dynamic);
    rgdbody2D->SetMass(kMovingMass);
    rgdbody2D->SetConstraints(true, true);
    rgdbody2D->SetGravityScale(0.0f);
    active = true;
    return speed;
}

void Obstacle::FixedUpdate() {
    // Set again in each step, so contact with the piece cannot slow the slide.
    if (active) rgdbody2D->SetVelocity({0.0f, speed});
}

void Obstacle::OnBecameInvisible() {
    if (!manager->cam) return;
    const engine::Vec3 p = transform().Position();
    // A pillar out of view ahead of the camera is kept, since the player has yet to reach it.
    if (p.x < manager->cam->transform().Position().x || p.y < kSunkDepth)
        gameObject().scene().Destroy(gameObject());
}

}  // namespace game
