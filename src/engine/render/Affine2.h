#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

// A 2D affine map, x' = a x + c y + tx, y' = b x + d y + ty. World sprites, trails and UI elements all
// reach the output through one of these, so rotation and scale about any pivot compose exactly.
struct Affine2 {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static Affine2 Translate(Vec2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0.0f, 0.0f, sy, 0.0f, 0.0f}; }
    // Counter-clockwise in a y-up space. No turn skips the trigonometry (sin keeps the sign of a zero).
    static Affine2 Rotate(float degrees) {
        const float r = degrees * kDegToRad;
        const float cs = r == 0.0f ? 1.0f : std::cos(r);
        const float sn = r == 0.0f ? r : std::sin(r);
        return {cs, sn, -sn, cs, 0.0f, 0.0f};
    }

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // The upright rectangle that `r` covers once mapped (all of it, when the map turns it).
    Rect Bounds(const Rect& r) const {
        const Vec2 corners[] = {Apply({r.x, r.y}), Apply({r.x + r.width, r.y}),
                                Apply({r.x + r.width, r.y + r.height}), Apply({r.x, r.y + r.height})};
        Vec2 lo = corners[0];
        Vec2 hi = corners[0];
        for (const Vec2& p : corners) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    // (this * o) applies o first.
    friend Affine2 operator*(const Affine2& m, const Affine2& o) {
        return {m.a * o.a + m.c * o.b, m.b * o.a + m.d * o.b,          m.a * o.c + m.c * o.d,
                m.b * o.c + m.d * o.d, m.a * o.tx + m.c * o.ty + m.tx, m.b * o.tx + m.d * o.ty + m.ty};
    }

    float Determinant() const { return a * d - b * c; }

    // A degenerate map (a zero scale) inverts to the zero map, which sends every point to the origin.
    Affine2 Inverse() const {
        const float det = Determinant();
        if (det == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        const float k = 1.0f / det;
        return {d * k, -b * k, -c * k, a * k, (c * ty - d * tx) * k, (b * tx - a * ty) * k};
    }
};

}  // namespace engine
