#pragma once

#include <box2d/b2_body.h>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class BodyType { Dynamic, Kinematic, Static };

// A Box2D body on an object. The body's mass is set directly (not from collider density), its rotation
// can be frozen and its x position can be frozen (a prismatic joint to the world's ground along y).
// Velocities are world units per second; angular velocity is degrees per second.
class Rigidbody2D : public Cloneable<Rigidbody2D> {
public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& other);
    Rigidbody2D& operator=(const Rigidbody2D&) = delete;
    ~Rigidbody2D() override;

    BodyType bodyType() const { return bodyType_; }
    void SetBodyType(BodyType type);
    float mass() const { return mass_; }
    void SetMass(float mass);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    void SetConstraints(bool freezePositionX, bool freezeRotation);
    bool freezePositionX() const { return freezePositionX_; }
    bool freezeRotation() const { return freezeRotation_; }

    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // A continuous force: Box2D applies it during the next step and then clears it, so the speed gained
    // is force x step length / mass.
    void AddForce(Vec2 force);

    b2Body* Body() const { return body_; }

    // Remakes the fixtures from the object's colliders (a collider added after the body calls it).
    void RebuildFixtures();

    // Used by the physics world around each step.
    void PushTransform();
    void PullTransform();

    void OnAttach() override;
    void OnDetach() override;
    void OnActiveChanged(bool active) override;

private:
    void ApplyMass();
    void ApplyConstraints();
    Vec2 ColliderExtent() const;

    BodyType bodyType_ = BodyType::Dynamic;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    bool freezePositionX_ = false;
    bool freezeRotation_ = false;
    Vec2 pendingVelocity_{};
    float pendingAngularVelocity_ = 0.0f;

    b2Body* body_ = nullptr;
    b2Joint* xLock_ = nullptr;
    Vec3 syncedPosition_{};
    float syncedRotation_ = 0.0f;
    Vec3 syncedScale_{};
    // Box2D never moves a static body, so pulling one back to its object gives what the last pull gave,
    // unless the body was made, placed or changed in type since: most pillars stand still most steps.
    bool pullDue_ = true;
};

}  // namespace engine
