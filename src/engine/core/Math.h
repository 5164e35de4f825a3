/*
 * Small value types and helpers for positions, colours, rectangles and blending, all computed in
 * plain floats without tolerance or range checks unless a helper clamps.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Compares exactly, so results that differ by rounding are unequal.
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec2 xy() const { return {x, y}; }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

// Colour with float channels in 0..1, multiplied into textures as a tint.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    // Bytes are divided but not clamped: 51 gives 0.2, and 510 would give 2.
    static Color FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    friend bool operator==(Color, Color) = default;
};

// Axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // All four edges count as inside, so a point on a shared edge lies in both rectangles.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool Overlaps(const Rect& o) const {
        // Touching is enough: spans 0 to 10 and 10 to 20 overlap.
        return x <= o.x + o.width && o.x <= x + width && y <= o.y + o.height && o.y <= y + height;
    }
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Holds t to 0..1: from 10 to 20, a t of 1.5 gives 20, where LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

// Multiply degrees by this: 180 becomes pi.
inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

}  // namespace engine
