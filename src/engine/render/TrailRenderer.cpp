/*
 * Records where an object has been and draws the path as a strip of triangles. LateUpdate drops
 * old points and adds the current position once the object has moved far enough; Draw works on a
 * copy of those points, ended at the object's present position, and gives each one two vertices,
 * one on either side. A point's age sets both its width and its colour, so the ribbon changes as
 * time passes even when the object stands still.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

Color LerpColor(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

// A copy is a new trail: it shares the material but none of the original's path.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Cloneable(other),
      time(other.time),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      minVertexDistance(other.minVertexDistance),
      startColor(other.startColor),
      endColor(other.endColor),
      material(other.material) {}

void TrailRenderer::DropExpired(double now) {
    // `p.time` is when the point was recorded, the bare `time` the trail's lifetime; a point
    // exactly that old is still kept.
    std::erase_if(points_, [&](const Point& p) { return now - p.time > time; });
}

void TrailRenderer::LateUpdate() {
    const double now = engine().time.time;
    DropExpired(now);
    const Vec2 here = transform().Position().xy();
    // Measured from the last recorded point, not the last frame, so slow movement adds up: at 0.02
    // a frame and a distance of 0.05, the third frame records.
    if (points_.empty() || Length(here - points_.back().position) >= minVertexDistance)
        points_.push_back({here, now});
}

Rect TrailRenderer::WorldBounds() const {
    // An empty trail sits at its object, so clearing it never reads as leaving the view.
    Vec2 lo = transform().Position().xy();
    Vec2 hi = lo;
    for (const Point& p : points_) {
        lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y)};
        hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y)};
    }
    // Points lie on the ribbon's middle line, so half the greater width is added on each side:
    // widths 0.3 and 0 give 0.15.
    const float pad = std::max(startWidth, endWidth) * 0.5f;
    return {lo.x - pad, lo.y - pad, hi.x - lo.x + 2.0f * pad, hi.y - lo.y + 2.0f * pad};
}

void TrailRenderer::Draw(RenderSystem& render, const Camera& camera) {
    const double now = engine().time.time;
    DropExpired(now);
    // Oldest first, ending at the object itself.
    std::vector<Point> path = points_;
    const Vec2 here = transform().Position().xy();
    // The live end goes into the copy only, and not on top of the last point, where it would add a
    // segment of no length.
    if (path.empty() || Length(here - path.back().position) > 1e-5f) path.push_back({here, now});
    // A lifetime of zero must stop here, as the ages below divide by it.
    if (path.size() < 2 || time <= 0.0f) return;

    const Color tint = material ? material->color : Color{};
    const Affine2 toPixels = camera.WorldToPixels();
    Mesh& mesh = render.painter().BeginMesh();
    Vec2 normal{0.0f, 1.0f};
    int previousLeft = -1;
    int previousRight = -1;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The direction at a point runs between its neighbours, which smooths corners: for (0,0),
        // (1,0), (1,1) the middle one gets (1,1). The first and last points use themselves as the
        // missing neighbour.
        const Vec2 before = path[i == 0 ? 0 : i - 1].position;
        const Vec2 after = path[std::min(i + 1, path.size() - 1)].position;
        const Vec2 along = after - before;
        // When the neighbours coincide the last normal is kept, which avoids dividing by zero.
        if (const float len = Length(along); len > 1e-6f) normal = {-along.y / len, along.x / len};
        // From 0 at the object to 1 at the end of the lifetime: with 0.3 seconds, a point 0.15 old
        // gets 0.5, so widths 0.3 to 0 give a half width of 0.075.
        const float age = Clamp01(static_cast<float>((now - path[i].time) / time));
        const float half = LerpUnclamped(startWidth, endWidth, age) * 0.5f;
        const Color color = Multiply(tint, LerpColor(startColor, endColor, age));
        const int left = mesh.AddVertex(toPixels.Apply(path[i].position + normal * half), color);
        const int right = mesh.AddVertex(toPixels.Apply(path[i].position - normal * half), color);
        // The first point has nothing to join to; each later one closes a four-sided piece with
        // two triangles.
        if (previousLeft >= 0) {
            mesh.AddTriangle(previousLeft, previousRight, right);
            mesh.AddTriangle(previousLeft, right, left);
        }
        previousLeft = left;
        previousRight = right;
    }
    render.painter().DrawMesh(mesh, nullptr);
}

}  // namespace engine
