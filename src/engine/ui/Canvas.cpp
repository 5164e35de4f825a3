/*
 * Registers each canvas with the engine's UI system while it is attached.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::OnAttach() { engine().ui().Register(*this); }

void Canvas::OnDetach() { engine().ui().Unregister(*this); }

}  // namespace engine
