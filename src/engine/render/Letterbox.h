#pragma once

#include <SDL_rect.h>

#include "engine/core/Math.h"

namespace engine {

// The part of a width x height output that a screen keeping `shape` (width to height) takes: the largest
// rectangle of that shape, centred, with bars beside it on a wide output and above and below it on a tall
// one. Bars under a pixel a side are not worth drawing, so the screen then takes the whole side, a
// fraction of a pixel off its shape. A zero shape is the whole output. x and y count from the top-left.
SDL_Rect Letterbox(int width, int height, Vec2 shape);

}  // namespace engine
