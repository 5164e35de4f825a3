#include "engine/render/VisibilitySystem.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

void SendBecameInvisible(GameObject& object) {
    object.SendToBehaviours([](Behaviour& b) { b.OnBecameInvisible(); });
}

}  // namespace

void VisibilitySystem::Check(Engine& engine) {
    const Camera* camera = engine.mainCamera;
    if (!camera) return;
    const Rect view = camera->ViewRect();
    // No handler runs during this walk, so the renderer list stays as it is; the handlers come after.
    left_.clear();
    for (Renderer* r : engine.render().Renderers()) {
        if (!r->IsLiveAndEnabled()) {
            r->isVisible = false;
            continue;
        }
        const bool seen = r->WorldBounds().Overlaps(view);
        if (r->isVisible && !seen) left_.push_back(r);
        r->isVisible = seen;
    }
    // Handlers may create renderers (registering more) or unload the scene (freeing renderers at once), so
    // each is looked up in the live list before its call.
    for (Renderer* r : left_) {
        const auto& live = engine.render().Renderers();
        if (std::find(live.begin(), live.end(), r) != live.end()) SendBecameInvisible(r->gameObject());
    }
}

}  // namespace engine
