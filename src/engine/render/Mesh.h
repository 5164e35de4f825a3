#pragma once

#include <SDL.h>

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Affine2.h"

namespace engine {

struct Sprite;

// A texture region in normalised coordinates; (u0, v0) is its top-left corner.
struct UvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;

    static UvRect Of(const Sprite& sprite);
};

// Triangles for one SDL_RenderGeometry call. Shapes are given in a local y-up space (a rectangle with
// its lower-left corner at x, y) and mapped to output pixels by `toPixels`; texture coordinates follow
// the local position linearly, so any shape cut from a rectangle keeps its picture in place. They stay
// inside the shape's picture (and so inside 0..1): SDL refuses a whole call over one coordinate outside
// 0..1, and arithmetic on a corner can land a hair beyond it.
class Mesh {
public:
    void Clear();
    bool Empty() const { return indices_.empty(); }

    int AddVertex(Vec2 pixel, Color color, Vec2 uv = {});
    void AddTriangle(int a, int b, int c);

    void AddQuad(const Affine2& toPixels, const Rect& local, const UvRect& uv, Color color);
    // The part of the rectangle swept by a hand turning from `originDegrees` (clockwise from straight
    // up) through `amount` of a full turn, clockwise or not.
    void AddRadialFill(const Affine2& toPixels, const Rect& local, const UvRect& uv, float amount,
                       float originDegrees, bool clockwise, Color color);

    const std::vector<SDL_Vertex>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }

private:
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

SDL_Color ToSdlColor(Color color);

}  // namespace engine
