#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

struct Sprite;

// The cuts of a sliced sprite over a rectangle: the border keeps its size (border pixels times
// `unitsPerPixel`) and the middle stretches. Borders wider than the rectangle shrink together so they still
// meet. Cell (col, row) runs from xs[col] to xs[col + 1] and ys[row] to ys[row + 1] (local space, y up) and
// shows us[col]..us[col + 1], vs[row]..vs[row + 1] of the texture (vs from the picture's bottom up).
// Neighbouring cells share one edge value, so drawn from these they meet without a seam.
struct NineSlice {
    std::array<float, 4> xs{};
    std::array<float, 4> ys{};
    std::array<float, 4> us{};
    std::array<float, 4> vs{};

    NineSlice(const Rect& local, const Sprite& sprite, float unitsPerPixel);

    bool CellIsEmpty(int col, int row) const { return xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]; }
    Rect CellRect(int col, int row) const {
        return {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
    }
    UvRect CellUv(int col, int row) const { return {us[col], vs[row + 1], us[col + 1], vs[row]}; }
};

}  // namespace engine
