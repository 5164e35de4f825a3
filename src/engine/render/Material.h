#pragma once

#include "engine/core/Math.h"

namespace engine {

// Shared drawing settings: renderers hold it by shared pointer, so changing its colour recolours every
// renderer that uses it.
struct Material {
    Color color;
};

}  // namespace engine
