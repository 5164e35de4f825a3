#include "app/GameEndWitness.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "game/Obstacle.h"
#include "game/Player.h"

namespace app {

void GameEndWitness::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || collision.gameObject->tag != "Obstacle") return;
    const auto* obstacle = collision.gameObject->GetComponent<game::Obstacle>();
    const auto* player = gameObject().GetComponent<game::Player>();
    if (obstacle && obstacle->index > 0 && !player->onPillar && seenThisFrame.empty())
        seenThisFrame = "side_hit";
}

void GameEndWitness::OnBecameInvisible() {
    if (seenThisFrame.empty()) seenThisFrame = "out_of_view";
}

}  // namespace app
