#pragma once

#include "engine/core/Component.h"

namespace engine {

// Applies to its object and everything below it: alpha multiplies every image and label (nested groups
// multiply), interactable false turns buttons off, and blocksRaycasts false lets pointer hits pass
// through as if the elements were not there.
class CanvasGroup : public Cloneable<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace engine
