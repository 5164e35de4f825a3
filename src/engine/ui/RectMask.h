#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips everything below its object to the object's rectangle: what lies outside is neither drawn nor
// hit by the pointer, so a list scrolled inside a frame shows only through the frame.
class RectMask : public Cloneable<RectMask> {};

}  // namespace engine
