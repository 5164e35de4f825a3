#pragma once

#include <memory>

#include "engine/core/Transform.h"
#include "engine/render/Affine2.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class SpriteDrawMode { Simple, Sliced };

// Draws a sprite at its object's world position, rotation and scale, about the sprite's pivot. The
// colour multiplies the texture, alpha included. In Sliced mode the sprite is stretched to `size`
// (world units, before the object's scale) keeping its border.
class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
public:
    std::shared_ptr<Sprite> sprite;
    Color color;
    bool flipX = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vec2 size{1.0f, 1.0f};

    Rect WorldBounds() const override;
    void Draw(RenderSystem& render, const Camera& camera) override;

private:
    // The sprite's rectangle around the pivot, in world units before the object's transform.
    Rect LocalRect() const;
    // From the object's world pose, walked up the parents once by the caller.
    Affine2 LocalToWorld(const Transform::Pose& pose) const;
};

}  // namespace engine
