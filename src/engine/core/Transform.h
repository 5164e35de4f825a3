#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// Position, rotation (degrees about z) and scale of an object, relative to its parent when it has one.
// The world values compose down the hierarchy: scale, then rotation, then translation.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 localPosition{};
    float localRotation = 0.0f;
    Vec3 localScale{1.0f, 1.0f, 1.0f};

    // Inline for an object without a parent, which is what most of the per-frame reads are about.
    Vec3 Position() const { return parent_ ? PositionInParent() : localPosition; }
    void SetPosition(Vec3 world);
    float Rotation() const { return parent_ ? parent_->Rotation() + localRotation : localRotation; }
    void SetRotation(float worldDegrees);
    Vec3 LossyScale() const { return parent_ ? LossyScaleInParent() : localScale; }
    void Rotate(float degrees) { localRotation += degrees; }

    // The world position, rotation and scale together, from one walk up the parents; to the bit the values
    // Position(), Rotation() and LossyScale() give one by one, each walking the parents again.
    struct Pose {
        Vec3 position;
        float rotation;
        Vec3 scale;
    };
    Pose WorldPose() const {
        return parent_ ? PoseInParent() : Pose{localPosition, localRotation, localScale};
    }

    // Maps a point given in this object's local space to the world.
    Vec2 TransformPoint(Vec2 local) const;

    Transform* Parent() const { return parent_; }
    // Keeps the world position, rotation and scale when worldPositionStays is true.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;

    GameObject& gameObject() const { return *owner_; }

private:
    Pose PoseInParent() const;
    Vec3 PositionInParent() const;
    Vec3 LossyScaleInParent() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
