#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class RenderSystem;

// Base of everything drawn in the world. Renderers of live objects register with the RenderSystem, which
// draws the enabled ones through the main camera in sortingOrder, then creation order. The visibility
// check keeps isVisible up to date each frame, drawn or not: it is true while WorldBounds overlaps the
// camera's view and goes false, without a call, when the renderer is disabled.
class Renderer : public Behaviour {
public:
    Renderer() = default;
    Renderer(const Renderer& other) : Behaviour(other), sortingOrder(other.sortingOrder) {}

    int sortingOrder = 0;
    bool isVisible = false;

    // Enabled, on a live, active object that is not being destroyed: drawn and checked for visibility.
    bool IsLiveAndEnabled() const;

    virtual Rect WorldBounds() const = 0;
    virtual void Draw(RenderSystem& render, const Camera& camera) = 0;

    void OnAttach() override;
    void OnDetach() override;
    void OnDisable() override;
};

}  // namespace engine
