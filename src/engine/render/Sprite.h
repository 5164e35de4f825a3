#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// A region of a texture with the numbers that place it in the world: pixels per world unit, the pivot
// (0..1 of the region, y measured from the bottom) and a 9-slice border in pixels.
struct Sprite {
    struct PixelRect {
        int x = 0;  // from the texture's left edge
        int y = 0;  // from the texture's top edge
        int width = 0;
        int height = 0;
    };
    struct Border {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        bool Empty() const { return left <= 0.0f && top <= 0.0f && right <= 0.0f && bottom <= 0.0f; }
    };

    std::string name;
    std::shared_ptr<Texture> texture;
    PixelRect rect;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    Border border;
    bool fallback = false;  // stands in for a file that could not be loaded

    Vec2 WorldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
};

}  // namespace engine
