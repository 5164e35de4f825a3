/*
 * Registers a renderer with the RenderSystem from attach to detach; disabling only clears
 * isVisible, so a disabled renderer stays listed and IsLiveAndEnabled tells it apart.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

bool Renderer::IsLiveAndEnabled() const {
    const GameObject& object = gameObject();
    return object.IsLive() && !object.IsDestroyed() && IsActiveAndEnabled();
}

void Renderer::OnAttach() { engine().render().Register(*this); }

void Renderer::OnDetach() { engine().render().Unregister(*this); }

void Renderer::OnDisable() { isVisible = false; }

}  // namespace engine
