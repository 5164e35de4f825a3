#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

// A vertical list seen through a frame: `content` (a child of this element, anchored to its top edge and
// as tall as the list) moves up and down inside it. A drag that starts on the frame moves the list with
// the pointer; the wheel turned over the frame moves it by `wheelStep` reference units a notch. The list
// never moves past its ends. Pair it with a RectMask on the same object so rows outside the frame are
// neither drawn nor tapped.
class ScrollView : public Cloneable<ScrollView, Behaviour> {
public:
    RectTransform* content = nullptr;
    float wheelStep = 120.0f;

    // How far the list has moved up, in reference units: 0 shows its top, MaxOffset() its end.
    float Offset() const;
    float MaxOffset() const;
    void ScrollTo(float offset);

    void Update() override;
    void OnDisable() override { dragging_ = false; }

private:
    // Output pixels per reference unit for this element, or 0 when it is under no canvas.
    float PixelsPerUnit() const;
    bool Under(Vec2 screenPoint) const;

    bool dragging_ = false;
    float lastY_ = 0.0f;
};

}  // namespace engine
