#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Affine2.h"

namespace engine {

class RenderSystem;

// What an element needs to draw itself: the map from its space (reference units, y up) to output
// pixels, its rectangle in that space, the alpha of the groups above it, and how many output pixels a
// reference unit covers on this canvas.
struct UiDrawContext {
    RenderSystem& render;
    Affine2 toPixels;
    Rect rect;
    float alpha = 1.0f;
    float canvasScale = 1.0f;
    float referencePixelsPerUnit = 100.0f;
};

// Base of the visible user-interface elements (Image, Text). raycastTarget makes the element count for
// pointer hits. stateTint is the pressed or disabled colour of a Button that targets this graphic,
// multiplied in while drawing so the element's own colour stays as the game set it.
class Graphic : public Behaviour {
public:
    Color color;
    bool raycastTarget = true;
    Color stateTint;

    // The colour to draw with: own colour, button state and group alpha.
    Color DrawColor(float groupAlpha) const {
        return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
                color.a * stateTint.a * groupAlpha};
    }

    virtual void Draw(const UiDrawContext& context) = 0;
};

}  // namespace engine
