#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Root of a user-interface tree drawn over the world. Its children are laid out in reference units:
// the reference resolution is scaled to fit the output whole (scale = min(w / refW, h / refH)) and the
// canvas itself covers the entire screen, so elements anchored to an edge stay on the real edge whatever
// the window's shape. Canvases draw in sortingOrder, later ones on top.
class Canvas : public Cloneable<Canvas> {
public:
    Vec2 referenceResolution{720.0f, 1280.0f};
    int sortingOrder = 0;
    // Sprite pixels per reference unit at a sprite's own pixelsPerUnit of this value (9-slice borders).
    float referencePixelsPerUnit = 100.0f;

    void OnAttach() override;
    void OnDetach() override;
};

}  // namespace engine
