#include "app/GameEndWitness.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/Camera.h"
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

// The piece leaves by the side of the view its centre is on: over the middle it went out of the top.
void GameEndWitness::OnBecameInvisible() {
    if (!seenThisFrame.empty()) return;
    const engine::Camera* camera = engine().mainCamera;
    const bool above = camera && transform().Position().y > camera->transform().Position().y;
    seenThisFrame = above ? "out_of_view_top" : "out_of_view_bottom";
}

}  // namespace app
