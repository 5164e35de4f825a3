#pragma once

#include <string>

#include "engine/core/Math.h"

namespace app {

// What every screen assembled in code shares: the anchor points of a parent, the palette of the
// labels and overlays, and the names of the bottle skins.
inline constexpr engine::Vec2 kTop{0.5f, 1.0f};
inline constexpr engine::Vec2 kCentre{0.5f, 0.5f};
inline constexpr engine::Vec2 kBottom{0.5f, 0.0f};
inline constexpr engine::Vec2 kLeft{0.0f, 0.5f};
inline constexpr engine::Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr engine::Vec2 kTopRight{1.0f, 1.0f};
inline constexpr engine::Vec2 kBottomRight{1.0f, 0.0f};

inline constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kShadow{0.0f, 0.0f, 0.0f, 0.45f};
inline constexpr engine::Color kDim{0.05f, 0.03f, 0.15f, 0.6f};
inline constexpr engine::Color kGold{1.0f, 200.0f / 255.0f, 60.0f / 255.0f, 1.0f};

inline constexpr int kBottleCount = 12;
// "Cube01" .. "Cube12": the bottle skins' sprite names, which are also the store's item ids.
inline std::string BottleName(int number) {
    return (number < 10 ? "Cube0" : "Cube") + std::to_string(number);
}

}  // namespace app
