#include "game/CameraFollowTarget.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "game/UIManager.h"

namespace game {

void CameraFollowTarget::LateUpdate() {
    if (uIManager->gameState != GameState::PLAYING) return;
    interpolation = speed * engine().time.deltaTime;
    position = transform().Position();
    const float targetX = TargetXFollow->transform.Position().x + xOffset;
    if (targetX > position.x) position.x = engine::Lerp(position.x, targetX, interpolation);
    position.y = FlightHeight();
    transform().SetPosition(position);
}

// Exactly as high as the flying piece needs, so no frame of a fast rise can outrun the view.
float CameraFollowTarget::FlightHeight() {
    const GameManager* manager = GameManager::Instance();
    // Most frames the piece stands: the components are looked up only for a flight, and again only once
    // components came or went or the target changed.
    if (!manager || !manager->inAir) return floorY;
    const std::uint64_t structure = gameObject().scene().StructureVersion();
    if (lookedUpAt_ != structure || lookedUpFor_ != TargetXFollow) {
        camera_ = gameObject().GetComponent<engine::Camera>();
        body_ = TargetXFollow->GetComponent<engine::SpriteRenderer>();
        lookedUpAt_ = structure;
        lookedUpFor_ = TargetXFollow;
    }
    const engine::Camera* camera = camera_;
    const engine::SpriteRenderer* body = body_;
    if (!camera || !body) return floorY;
    const engine::Rect bounds = body->WorldBounds();
    return std::max(floorY, bounds.y + bounds.height + headroom - camera->orthographicSize);
}

}  // namespace game
