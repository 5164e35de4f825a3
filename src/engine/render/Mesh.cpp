#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/Sprite.h"

namespace engine {

namespace {

constexpr float kTurn = 360.0f;

Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(Clamp01(channel) * 255.0f)); }

// Texture coordinate of a local point of `local`, its picture being `uv`; never outside the picture.
Vec2 UvAt(const Rect& local, const UvRect& uv, Vec2 p) {
    const float fx = local.width != 0.0f ? (p.x - local.x) / local.width : 0.0f;
    const float fy = local.height != 0.0f ? (p.y - local.y) / local.height : 0.0f;
    const auto between = [](float value, float a, float b) {
        return std::clamp(value, std::min(a, b), std::max(a, b));
    };
    return {between(uv.u0 + fx * (uv.u1 - uv.u0), uv.u0, uv.u1),
            between(uv.v1 + fy * (uv.v0 - uv.v1), uv.v0, uv.v1)};
}

// Where a ray from the rectangle's centre, `degrees` clockwise from up, meets its edge.
Vec2 EdgePoint(const Rect& local, float degrees) {
    const float r = degrees * kDegToRad;
    const float dx = std::sin(r);
    const float dy = std::cos(r);
    const float hw = local.width * 0.5f;
    const float hh = local.height * 0.5f;
    const float tx = std::abs(dx) > 1e-6f ? hw / std::abs(dx) : INFINITY;
    const float ty = std::abs(dy) > 1e-6f ? hh / std::abs(dy) : INFINITY;
    const float t = std::min(tx, ty);
    return {local.x + hw + dx * t, local.y + hh + dy * t};
}

float Wrap(float degrees) {
    const float w = std::fmod(degrees, kTurn);
    return w < 0.0f ? w + kTurn : w;
}

}  // namespace

SDL_Color ToSdlColor(Color color) {
    return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

UvRect UvRect::Of(const Sprite& sprite) {
    if (!sprite.texture || sprite.texture->Width() <= 0 || sprite.texture->Height() <= 0) return {};
    const auto tw = static_cast<float>(sprite.texture->Width());
    const auto th = static_cast<float>(sprite.texture->Height());
    return {sprite.rect.x / tw, sprite.rect.y / th, (sprite.rect.x + sprite.rect.width) / tw,
            (sprite.rect.y + sprite.rect.height) / th};
}

void Mesh::Clear() {
    vertices_.clear();
    indices_.clear();
}

int Mesh::AddVertex(Vec2 pixel, Color color, Vec2 uv) {
    vertices_.push_back(SDL_Vertex{{pixel.x, pixel.y}, ToSdlColor(color), {uv.x, uv.y}});
    return static_cast<int>(vertices_.size()) - 1;
}

void Mesh::AddTriangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void Mesh::AddQuad(const Affine2& toPixels, const Rect& local, const UvRect& uv, Color color) {
    const std::array<Vec2, 4> corners{Vec2{local.x, local.y}, Vec2{local.x + local.width, local.y},
                                      Vec2{local.x + local.width, local.y + local.height},
                                      Vec2{local.x, local.y + local.height}};
    // The picture's own corners, not worked out from the positions.
    const std::array<Vec2, 4> uvs{Vec2{uv.u0, uv.v1}, Vec2{uv.u1, uv.v1}, Vec2{uv.u1, uv.v0},
                                  Vec2{uv.u0, uv.v0}};
    // The two triangles share no vertex. SDL's software renderer takes two that share an edge and happen
    // to make an upright rectangle (a picture turned a quarter, say) for a plain copy, which cannot turn
    // the picture.
    for (const std::array<std::size_t, 3>& triangle : {std::array<std::size_t, 3>{0, 1, 2}, {0, 2, 3}}) {
        const int first = AddVertex(toPixels.Apply(corners[triangle[0]]), color, uvs[triangle[0]]);
        AddVertex(toPixels.Apply(corners[triangle[1]]), color, uvs[triangle[1]]);
        AddVertex(toPixels.Apply(corners[triangle[2]]), color, uvs[triangle[2]]);
        AddTriangle(first, first + 1, first + 2);
    }
}

void Mesh::AddRadialFill(const Affine2& toPixels, const Rect& local, const UvRect& uv, float amount,
                         float originDegrees, bool clockwise, Color color) {
    amount = Clamp01(amount);
    if (amount <= 0.0f) return;
    if (amount >= 1.0f) {
        AddQuad(toPixels, local, uv, color);
        return;
    }
    const float sweep = amount * kTurn;
    const float sign = clockwise ? 1.0f : -1.0f;
    // The hand's path bends at the corners, so they become vertices of the fan wherever it passes them.
    const float cornerAngle = std::atan2(local.width, local.height) / kDegToRad;
    std::vector<float> steps{0.0f, sweep};
    for (const float corner :
         {cornerAngle, 180.0f - cornerAngle, 180.0f + cornerAngle, kTurn - cornerAngle}) {
        const float along = Wrap(sign * (corner - originDegrees));
        if (along > 0.0f && along < sweep) steps.push_back(along);
    }
    std::sort(steps.begin(), steps.end());

    const Vec2 centre{local.x + local.width * 0.5f, local.y + local.height * 0.5f};
    const int hub = AddVertex(toPixels.Apply(centre), color, UvAt(local, uv, centre));
    int previous = -1;
    for (const float step : steps) {
        const Vec2 p = EdgePoint(local, originDegrees + sign * step);
        const int id = AddVertex(toPixels.Apply(p), color, UvAt(local, uv, p));
        if (previous >= 0) AddTriangle(hub, previous, id);
        previous = id;
    }
}

}  // namespace engine
