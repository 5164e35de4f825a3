#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

// A ribbon behind a moving object. While enabled it records the object's world position once per frame
// (after the frame's updates, on scaled time, so a paused game freezes it); a point lives `time`
// seconds. The ribbon narrows from startWidth at the object to endWidth at the oldest point and fades
// from startColor to endColor, both multiplied by the material's colour.
class TrailRenderer : public Cloneable<TrailRenderer, Renderer> {
public:
    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& other);

    float time = 0.3f;
    float startWidth = 0.3f;
    float endWidth = 0.0f;
    float minVertexDistance = 0.05f;
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    std::shared_ptr<Material> material;

    // Forgets every recorded point, so a moved object starts a fresh trail.
    void Clear() { points_.clear(); }
    std::size_t PointCount() const { return points_.size(); }

    void LateUpdate() override;
    Rect WorldBounds() const override;
    void Draw(RenderSystem& render, const Camera& camera) override;

private:
    struct Point {
        Vec2 position;
        double time;
    };

    void DropExpired(double now);

    std::vector<Point> points_;
};

}  // namespace engine
