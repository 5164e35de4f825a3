/*
 * Converts between world positions, screen points and drawing pixels. Each conversion starts from
 * ViewRect, so it follows the camera's position, orthographicSize and the current output size.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

float Camera::Aspect() const {
    const RenderSystem& render = engine().render();
    // An output without height counts as square, which avoids dividing by zero.
    return render.Height() > 0 ? static_cast<float>(render.Width()) / static_cast<float>(render.Height())
                               : 1.0f;
}

Rect Camera::ViewRect() const {
    const Vec3 p = transform().Position();
    // The size is half the height: 5 on a 1920 x 1080 output shows 10 units by about 17.8.
    const float height = orthographicSize * 2.0f;
    const float width = height * Aspect();
    return {p.x - width * 0.5f, p.y - height * 0.5f, width, height};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const RenderSystem& render = engine().render();
    const Rect view = ViewRect();
    const float w = static_cast<float>(render.Width());
    const float h = static_cast<float>(render.Height());
    return {view.x + (w > 0.0f ? screen.x / w : 0.0f) * view.width,
            view.y + (h > 0.0f ? screen.y / h : 0.0f) * view.height, transform().Position().z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const RenderSystem& render = engine().render();
    const Rect view = ViewRect();
    return {(world.x - view.x) / view.width * static_cast<float>(render.Width()),
            (world.y - view.y) / view.height * static_cast<float>(render.Height()),
            world.z - transform().Position().z};
}

Affine2 Camera::WorldToPixels() const {
    const RenderSystem& render = engine().render();
    const Rect view = ViewRect();
    const float sx = static_cast<float>(render.Width()) / view.width;
    const float sy = static_cast<float>(render.Height()) / view.height;
    // World y grows upwards and pixel y downwards, hence the negative scale. With view.y -5, a
    // view 10 high and 1000 pixels, sy is 100 and the offset 500, so world y 5 lands on row 0 and
    // -5 on 1000.
    return {sx, 0.0f, 0.0f, -sy, -view.x * sx, static_cast<float>(render.Height()) + view.y * sy};
}

void Camera::OnAttach() {
    if (!engine().mainCamera) engine().mainCamera = this;
}

void Camera::OnDetach() {
    // A camera that doesn't hold the slot leaves it alone.
    if (engine().mainCamera == this) engine().mainCamera = nullptr;
}

}  // namespace engine
