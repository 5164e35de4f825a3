/*
 * Tries bars at the sides first, then above and below, and otherwise returns the whole output.
 */
#include "engine/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Two bars of under a pixel each.
constexpr double kThinnestBars = 2.0;

// At least one pixel, so an extreme shape never gives an empty screen.
int Whole(double pixels) { return std::max(1, static_cast<int>(std::lround(pixels))); }

}  // namespace

SDL_Rect Letterbox(int width, int height, Vec2 shape) {
    const SDL_Rect whole{0, 0, width, height};
    if (shape.x <= 0.0f || shape.y <= 0.0f || width <= 0 || height <= 0) return whole;
    const double aspect = static_cast<double>(shape.x) / static_cast<double>(shape.y);
    const double fittedWidth = height * aspect;
    if (width - fittedWidth >= kThinnestBars) {
        const int w = Whole(fittedWidth);
        // For 4:3 on 1920 x 1080 the width is 1440, with 240 on each side. An odd remainder makes
        // the right bar a pixel wider.
        return {(width - w) / 2, 0, w, height};
    }
    const double fittedHeight = width / aspect;
    if (height - fittedHeight >= kThinnestBars) {
        const int h = Whole(fittedHeight);
        return {0, (height - h) / 2, width, h};
    }
    return whole;
}

}  // namespace engine
