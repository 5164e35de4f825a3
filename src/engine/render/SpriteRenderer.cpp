#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Rect SpriteRenderer::LocalRect() const {
    if (!sprite) return {};
    const Vec2 extent = drawMode == SpriteDrawMode::Sliced ? size : sprite->WorldSize();
    return {-sprite->pivot.x * extent.x, -sprite->pivot.y * extent.y, extent.x, extent.y};
}

Affine2 SpriteRenderer::LocalToWorld(const Transform::Pose& pose) const {
    const Vec3 scale = pose.scale;
    // A mirrored sprite turns about its pivot, which is the object's origin.
    return Affine2::Translate(pose.position.xy()) * Affine2::Rotate(pose.rotation) *
           Affine2::Scale(flipX ? -scale.x : scale.x, scale.y);
}

Rect SpriteRenderer::WorldBounds() const {
    const Rect local = LocalRect();
    const Transform::Pose pose = transform().WorldPose();
    // Nearly every sprite is unturned, and checked every frame: its bounds are its rectangle scaled and
    // moved, the values the map below gives for no turn, without building the map.
    if (pose.rotation == 0.0f) {
        const Vec3 scale = pose.scale;
        const Vec3 p = pose.position;
        const float sx = flipX ? -scale.x : scale.x;
        const float x0 = p.x + sx * local.x;
        const float x1 = p.x + sx * (local.x + local.width);
        const float y0 = p.y + scale.y * local.y;
        const float y1 = p.y + scale.y * (local.y + local.height);
        const float left = std::min(x0, x1);
        const float bottom = std::min(y0, y1);
        return {left, bottom, std::max(x0, x1) - left, std::max(y0, y1) - bottom};
    }
    return LocalToWorld(pose).Bounds(local);
}

void SpriteRenderer::Draw(RenderSystem& render, const Camera& camera) {
    if (!sprite || !sprite->texture) return;
    const Affine2 toPixels = camera.WorldToPixels() * LocalToWorld(transform().WorldPose());
    Painter& painter = render.painter();
    if (drawMode == SpriteDrawMode::Sliced && !sprite->border.Empty())
        painter.DrawSliced(*sprite, toPixels, LocalRect(), 1.0f / sprite->pixelsPerUnit, color);
    else
        painter.DrawQuad(sprite->texture.get(), UvRect::Of(*sprite), toPixels, LocalRect(), color);
}

}  // namespace engine
