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

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;
    void SetRotation(float worldDegrees);
    Vec3 LossyScale() const;
    void Rotate(float degrees) { localRotation += degrees; }

    // Maps a point given in this object's local space to the world.
    Vec2 TransformPoint(Vec2 local) const;

    Transform* Parent() const { return parent_; }
    // Keeps the world position, rotation and scale when worldPositionStays is true.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;

    GameObject& gameObject() const { return *owner_; }

private:
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
