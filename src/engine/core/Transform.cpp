/*
 * Converts between an object's local values and world values. Reads recurse to the root and
 * compose on the way back down; the setters undo the parent's part to get local values, which are
 * all that is stored. SetParent changes both ends of the parent link together and reports the
 * change to the scene and the owner.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

// With scale 2, rotation 90 and position (10, 0), the point (1, 0) is scaled to (2, 0), turned to
// (0, 2) and moved to (10, 2).
Vec2 Transform::TransformPoint(Vec2 local) const {
    const Vec3 s = LossyScale();
    // Most objects are not turned: their points skip the trigonometry (sin keeps the sign of a zero).
    const float r = Rotation() * kDegToRad;
    const float c = r == 0.0f ? 1.0f : std::cos(r);
    const float n = r == 0.0f ? r : std::sin(r);
    const Vec2 scaled{local.x * s.x, local.y * s.y};
    const Vec3 p = Position();
    return {p.x + scaled.x * c - scaled.y * n, p.y + scaled.x * n + scaled.y * c};
}

Transform::Pose Transform::PoseInParent() const {
    const Pose p = parent_->WorldPose();
    // The arithmetic of TransformPoint, Rotation and LossyScale, in the same order.
    const float r = p.rotation * kDegToRad;
    const float c = r == 0.0f ? 1.0f : std::cos(r);
    const float n = r == 0.0f ? r : std::sin(r);
    const Vec2 scaled{localPosition.x * p.scale.x, localPosition.y * p.scale.y};
    return {{p.position.x + scaled.x * c - scaled.y * n, p.position.y + scaled.x * n + scaled.y * c,
             p.position.z + localPosition.z},
            p.rotation + localRotation,
            {p.scale.x * localScale.x, p.scale.y * localScale.y, p.scale.z * localScale.z}};
}

Vec3 Transform::PositionInParent() const {
    const Vec2 xy = parent_->TransformPoint(localPosition.xy());
    return {xy.x, xy.y, parent_->Position().z + localPosition.z};
}

// Undoes TransformPoint in reverse: subtract the position, turn by the negative angle, divide by
// the scale. Under that same parent, (10, 2) gives back (1, 0). An axis with scale 0 cannot be
// inverted and gets 0; z is only offset.
void Transform::SetPosition(Vec3 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    const Vec3 p = parent_->Position();
    const Vec3 s = parent_->LossyScale();
    const float r = -parent_->Rotation() * kDegToRad;
    const float dx = world.x - p.x;
    const float dy = world.y - p.y;
    const float x = dx * std::cos(r) - dy * std::sin(r);
    const float y = dx * std::sin(r) + dy * std::cos(r);
    localPosition = {s.x != 0.0f ? x / s.x : 0.0f, s.y != 0.0f ? y / s.y : 0.0f, world.z - p.z};
}

void Transform::SetRotation(float worldDegrees) {
    localRotation = parent_ ? worldDegrees - parent_->Rotation() : worldDegrees;
}

Vec3 Transform::LossyScaleInParent() const {
    const Vec3 p = parent_->LossyScale();
    return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // World values are read while the old parent is still linked; afterwards they would already
    // follow the new one.
    const Vec3 worldPosition = Position();
    const float worldRotation = Rotation();
    const Vec3 worldScale = LossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_->scene().StructureChanged();
    owner_->RefreshActiveInHierarchy();
    // Without it the local values stay as they are, so the object moves along with its new parent.
    if (!worldPositionStays) return;
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    if (parent_) {
        // A world scale of 6 under a parent scale of 2 becomes a local 3.
        const Vec3 s = parent_->LossyScale();
        localScale = {s.x != 0.0f ? worldScale.x / s.x : 0.0f, s.y != 0.0f ? worldScale.y / s.y : 0.0f,
                      s.z != 0.0f ? worldScale.z / s.z : 0.0f};
    } else {
        localScale = worldScale;
    }
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

}  // namespace engine
