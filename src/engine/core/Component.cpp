/*
 * Reaches the transform and the engine through owner_, which must be set first.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform; }

Engine& Component::engine() const { return owner_->scene().engine(); }

}  // namespace engine
