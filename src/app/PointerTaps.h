#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Engine;
}

namespace app {

// Taps go through the same pointer path as a person's: a press now and its release in the next frame.
void TapScreen(engine::Engine& engine, engine::Vec2 screen);
// The screen centre of the active user-interface object of that name, if there is one.
std::optional<engine::Vec2> ScreenCentreOf(engine::Engine& engine, const std::string& name);
bool TapObject(engine::Engine& engine, const std::string& name);

}  // namespace app
