#include "game/CameraFollowTarget.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/UIManager.h"

namespace game {

void CameraFollowTarget::LateUpdate() {
    if (uIManager->gameState != GameState::PLAYING) return;
    interpolation = speed * engine().time.deltaTime;
    position = transform().Position();
    const float targetX = TargetXFollow->transform.Position().x + xOffset;
    if (targetX > position.x) position.x = engine::Lerp(position.x, targetX, interpolation);
    transform().SetPosition(position);
}

}  // namespace game
