#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Affine2.h"

namespace engine {

// An orthographic camera looking down the z axis from its object's position. Screen points are output
// pixels with the origin at the lower-left corner and y up (the same space as Input). The first camera
// to become live claims Engine::mainCamera and gives it back when its object is destroyed.
class Camera : public Cloneable<Camera> {
public:
    float orthographicSize = 5.0f;  // half the view height in world units
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};

    // Width over height of the output.
    float Aspect() const;
    // The world rectangle in view.
    Rect ViewRect() const;
    // z of a screen point is the distance in front of the camera, as world z minus the camera's z.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // World to output pixels (y down), for drawing.
    Affine2 WorldToPixels() const;

    void OnAttach() override;
    void OnDetach() override;
};

}  // namespace engine
