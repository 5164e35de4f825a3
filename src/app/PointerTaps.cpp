/*
 * Turns a screen point or a named interface object into a tap queued in the engine's input.
 */
#include "app/PointerTaps.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace app {

void TapScreen(engine::Engine& engine, engine::Vec2 screen) {
    // The move comes first, so the pointer is already there when pressed.
    engine.input.PushPointerMove(screen);
    engine.input.PushTap(screen);
}

std::optional<engine::Vec2> ScreenCentreOf(engine::Engine& engine, const std::string& name) {
    engine::GameObject* object = engine.scene().Find(name);
    if (!object) return std::nullopt;
    auto* rect = object->GetComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    const engine::Rect r = engine.ui().ScreenRect(*rect);
    return engine::Vec2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// True means the object was found and a tap queued, not that anything reacted.
bool TapObject(engine::Engine& engine, const std::string& name) {
    const auto centre = ScreenCentreOf(engine, name);
    if (centre) TapScreen(engine, *centre);
    return centre.has_value();
}

}  // namespace app
