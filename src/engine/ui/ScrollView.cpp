/*
 * Scrolls a list by writing the content's anchored y, which is the one store of the offset. Update
 * gathers presses, drags and wheel turns, converts pointer travel from output pixels to reference
 * units, and passes the sum through ScrollTo, which holds it between 0 and MaxOffset.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

float ScrollView::PixelsPerUnit() const {
    const Canvas* canvas = nullptr;
    // The walk goes on to the root, so with nested canvases the outermost one sets the scale.
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (const auto* c = t->gameObject().GetComponent<Canvas>()) canvas = c;
    return canvas ? engine().ui().ScaleOf(*canvas) : 0.0f;
}

float ScrollView::Offset() const { return content ? content->anchoredPosition.y : 0.0f; }

float ScrollView::MaxOffset() const {
    const auto* frame = gameObject().GetComponent<RectTransform>();
    const float scale = PixelsPerUnit();
    if (!content || !frame || scale <= 0.0f) return 0.0f;
    // A list 1000 units tall in a frame 600 pixels high at scale 2 shows 300 units and can move
    // 700; a shorter list gives 0.
    const float visible = engine().ui().ScreenRect(*frame).height / scale;
    return std::max(0.0f, content->sizeDelta.y - visible);
}

void ScrollView::ScrollTo(float offset) {
    if (content) content->anchoredPosition.y = std::clamp(offset, 0.0f, MaxOffset());
}

// The press must land on this frame or something inside it that is on top there, so a panel opened over
// the list keeps its drags.
bool ScrollView::Under(Vec2 screenPoint) const {
    const GameObject* topmost = engine().ui().TopmostAt(screenPoint);
    if (!topmost) return false;
    for (const Transform* t = &topmost->transform; t; t = t->Parent())
        if (&t->gameObject() == &gameObject()) return true;
    return false;
}

void ScrollView::Update() {
    const float scale = PixelsPerUnit();
    if (!content || scale <= 0.0f) return;
    const Input& input = engine().input;
    float offset = Offset();
    // Screen y grows upwards: pulling the list up shows what lies below.
    for (const Input::PointerEvent& event : input.PointerEvents()) {
        if (event.down && Under(event.position)) {
            dragging_ = true;
            lastY_ = event.position.y;
        } else if (!event.down && dragging_) {
            // The last stretch of a drag, since lastY_ was stored, is added at the release;
            // clearing dragging_ then keeps the block below from adding it again.
            offset += (event.position.y - lastY_) / scale;
            dragging_ = false;
        }
    }
    if (dragging_ && input.GetMouseButton(0)) {
        offset += (input.mousePosition().y - lastY_) / scale;
        lastY_ = input.mousePosition().y;
    }
    if (input.mouseScrollDelta() != 0.0f && Under(input.mousePosition()))
        offset -= input.mouseScrollDelta() * wheelStep;
    ScrollTo(offset);
}

}  // namespace engine
