#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Where a user-interface element sits inside its parent's rectangle, in reference units. The anchors
// (0..1 of the parent) pick a reference area; sizeDelta is the element's size minus that area's size;
// anchoredPosition moves the element's pivot from the point of the area the pivot names. The object's
// Transform still applies on top: localScale and localRotation turn and scale the element (and its
// children) about the pivot, and localPosition adds to anchoredPosition, so the engine's tweens move
// interface elements like any other object.
class RectTransform : public Cloneable<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.0f, 100.0f};

    // This element's rectangle given its parent's, before any scale or rotation.
    Rect RectIn(const Rect& parent) const;
    // The screen area it covers in output pixels (origin lower-left, y up), scale and rotation included.
    Rect ScreenRect() const;
};

}  // namespace engine
