/*
 * Judges how the piece meets a pillar and carries it along afterwards. A contact with a numbered
 * pillar is either a side hit, which ends the game, or a landing, which scores, stops the piece
 * and sets the pillar moving. From then on FixedUpdate repeats the pillar's speed on the piece
 * until GameManager's Jump clears onPillar.
 */
#include "game/Player.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/AudioManager.h"
#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"

namespace game {

void Player::OnCollisionEnter2D(const engine::Collision2D& collision) {
    engine::GameObject* pillar = collision.gameObject;
    if (!pillar || pillar->tag != "Obstacle") return;
    auto* obstacle = pillar->GetComponent<Obstacle>();
    const engine::Color pillarColor = pillar->GetComponent<engine::SpriteRenderer>()->color;
    // The starting pillar only lends its colour: no score, no slide, and gravity keeps holding the
    // piece down.
    if (obstacle->index == 0) {
        trailMaterial->color = pillarColor;
        spriteRenderer->color = pillarColor;
        return;
    }
    // Once the piece rides a pillar, further contacts are ignored, so a landing scores once.
    if (onPillar) return;

    audio->PlayEffects(audio->hit);
    // Only the horizontal distance between the centres counts. Beyond kSideHitDistance it is a
    // miss, below kPerfectDistance it earns 2 points, and in between 1.
    const float dx = std::abs(pillar->transform.Position().x - transform().Position().x);
    if (dx > kSideHitDistance) {
        manager->GameOver();
        rgdBody2D->SetAngularVelocity(0.0f);
        rgdBody2D->SetVelocity({0.0f, 0.0f});
        return;
    }
    if (dx < kPerfectDistance) {
        audio->PlayEffects(audio->perfect);
        const engine::Vec3 p = transform().Position();
        // A perfect landing is drawn to the pillar's exact centre, keeping its height.
        transform().SetPosition({pillar->transform.Position().x, p.y, 0.0f});
        manager->scoreManager->UpdateScore(2);
        manager->PlayPerfect();
        State->sprite = happyImage;
    } else {
        manager->scoreManager->UpdateScore(1);
        State->sprite = sadImage;
    }
    transform().SetRotation(0.0f);
    rgdBody2D->SetAngularVelocity(0.0f);
    rgdBody2D->SetVelocity({0.0f, 0.0f});
    manager->inAir = false;
    spriteRenderer->color = pillarColor;
    trailMaterial->color = pillarColor;
    speed = obstacle->MoveObstacle();
    // Without gravity, the velocity FixedUpdate sets is the piece's whole motion, equal to the
    // pillar's.
    rgdBody2D->SetGravityScale(0.0f);
    onPillar = true;
}

void Player::FixedUpdate() {
    if (onPillar) rgdBody2D->SetVelocity({0.0f, speed});
}

void Player::OnBecameInvisible() {
    spriteRenderer->SetEnabled(false);
    gameObject().GetComponent<engine::TrailRenderer>()->SetEnabled(false);
    // The piece may also leave the view outside play, and that must not end a game.
    if (manager->uIManager->gameState == GameState::PLAYING) manager->GameOver();
}

}  // namespace game
