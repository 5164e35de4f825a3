#include "engine/render/VisibilitySystem.h"

#include <algorithm>
#include <vector>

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
    // Handlers may create renderers (registering more) or destroy objects (deferred), so walk a copy.
    const std::vector<Renderer*> renderers = engine.render().Renderers();
    std::vector<Renderer*> left;
    for (Renderer* r : renderers) {
        if (!r->IsLiveAndEnabled()) {
            r->isVisible = false;
            continue;
        }
        const bool seen = r->WorldBounds().Overlaps(view);
        if (r->isVisible && !seen) left.push_back(r);
        r->isVisible = seen;
    }
    // A handler that unloads the scene frees renderers at once, so each is looked up before its call.
    for (Renderer* r : left) {
        const auto& live = engine.render().Renderers();
        if (std::find(live.begin(), live.end(), r) != live.end()) SendBecameInvisible(r->gameObject());
    }
}

}  // namespace engine
