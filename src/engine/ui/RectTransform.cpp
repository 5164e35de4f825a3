/*
 * Computes an element's rectangle from its parent's and leaves the on-screen area to the UI
 * system.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Rect RectTransform::RectIn(const Rect& parent) const {
    const float minX = parent.x + anchorMin.x * parent.width;
    const float minY = parent.y + anchorMin.y * parent.height;
    const float areaW = (anchorMax.x - anchorMin.x) * parent.width;
    const float areaH = (anchorMax.y - anchorMin.y) * parent.height;
    const float width = areaW + sizeDelta.x;
    const float height = areaH + sizeDelta.y;
    // With the default fields in a 720 x 1280 parent at 0, 0, the pivot lands at 360, 640 and the
    // rectangle starts at 310, 590.
    const float pivotX = minX + areaW * pivot.x + anchoredPosition.x;
    const float pivotY = minY + areaH * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

Rect RectTransform::ScreenRect() const { return engine().ui().ScreenRect(*this); }

}  // namespace engine
