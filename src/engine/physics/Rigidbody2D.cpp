/*
 * Keeps a Box2D body and its object's transform in step. The settings live in the component, so
 * they can be set before the body exists; attaching builds the body from them, and setters pass
 * later changes on. Around each physics step the transform is pushed to the body if game code
 * changed it, then the result is pulled back. The synced values remember what both sides last
 * agreed on, which is how a move by game code is told from one by Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

b2BodyType ToBox2D(BodyType type) {
    switch (type) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
    }
    return b2_dynamicBody;
}

}  // namespace

// A copy takes the settings but not the body, the joint or the velocities: it has no body until it
// attaches and then makes its own, at rest.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Cloneable(other),
      bodyType_(other.bodyType_),
      mass_(other.mass_),
      gravityScale_(other.gravityScale_),
      freezePositionX_(other.freezePositionX_),
      freezeRotation_(other.freezeRotation_) {}

Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::OnAttach() {
    PhysicsWorld& physics = engine().physics();
    b2BodyDef def;
    def.type = ToBox2D(bodyType_);
    const Vec3 p = transform().Position();
    def.position.Set(p.x, p.y);
    def.angle = transform().Rotation() * kDegToRad;
    def.gravityScale = gravityScale_;
    def.fixedRotation = freezeRotation_;
    // Bullets get continuous collision against other moving bodies too, so a fast piece does not
    // pass through another one.
    def.bullet = bodyType_ == BodyType::Dynamic;
    def.linearVelocity.Set(pendingVelocity_.x, pendingVelocity_.y);
    def.angularVelocity = pendingAngularVelocity_ * kDegToRad;
    def.enabled = gameObject().ActiveInHierarchy();
    // From here the order counts: fixtures and joint need `body_`, and the world may step the body
    // once it is registered.
    body_ = physics.World().CreateBody(&def);
    syncedPosition_ = p;
    syncedRotation_ = transform().Rotation();
    pullDue_ = true;
    RebuildFixtures();
    ApplyConstraints();
    physics.Register(*this);
}

void Rigidbody2D::OnDetach() {
    if (!body_) return;
    PhysicsWorld& physics = engine().physics();
    physics.Unregister(*this);
    physics.World().DestroyBody(body_);  // also destroys the x lock joint
    body_ = nullptr;
    xLock_ = nullptr;
}

void Rigidbody2D::OnActiveChanged(bool active) {
    // A disabled body stays registered and keeps its fixtures, but takes no part in the
    // simulation.
    if (body_) body_->SetEnabled(active);
}

Vec2 Rigidbody2D::ColliderExtent() const {
    const auto* box = gameObject().GetComponent<BoxCollider2D>();
    const Vec3 s = transform().LossyScale();
    // Without a box a unit square stands in, so the inertia does not become zero.
    return box ? Vec2{std::abs(box->size.x * s.x), std::abs(box->size.y * s.y)} : Vec2{1.0f, 1.0f};
}

// Needs an existing body; callers check that first.
void Rigidbody2D::RebuildFixtures() {
    for (b2Fixture* f = body_->GetFixtureList(); f;) {
        // Fetched first, because destroying the fixture frees its link to the next.
        b2Fixture* next = f->GetNext();
        body_->DestroyFixture(f);
        f = next;
    }
    syncedScale_ = transform().LossyScale();
    for (const auto& c : gameObject().Components())
        if (const auto* box = dynamic_cast<const BoxCollider2D*>(c.get()))
            box->AddFixture(*body_, syncedScale_, gameObject().Id());
    // Adding and removing fixtures makes Box2D recompute the mass from density, so the set mass
    // has to be applied last.
    ApplyMass();
}

void Rigidbody2D::ApplyMass() {
    if (!body_ || bodyType_ != BodyType::Dynamic) return;
    const Vec2 extent = ColliderExtent();
    b2MassData data;
    data.mass = mass_;
    data.center.SetZero();
    if (const auto* box = gameObject().GetComponent<BoxCollider2D>()) {
        const Vec3 s = transform().LossyScale();
        data.center.Set(box->offset.x * s.x, box->offset.y * s.y);
    }
    // Box2D wants the inertia about the body's origin, so the offset of the centre adds mass x
    // distance squared. A 2 x 1 box of mass 2 gives 2 x 5 / 12 = 0.83; with its centre 1 away it
    // gives 2.83.
    data.I =
        mass_ * (extent.x * extent.x + extent.y * extent.y) / 12.0f + mass_ * b2Dot(data.center, data.center);
    body_->SetMassData(&data);
}

void Rigidbody2D::ApplyConstraints() {
    if (!body_) return;
    body_->SetFixedRotation(freezeRotation_);
    b2World& world = engine().physics().World();
    if (xLock_) {
        world.DestroyJoint(xLock_);
        xLock_ = nullptr;
    }
    if (freezePositionX_ && bodyType_ == BodyType::Dynamic) {
        b2PrismaticJointDef def;
        // The anchor is where the body is now, so the body must already be in its final place when
        // this runs.
        def.Initialize(engine().physics().Ground(), body_, body_->GetPosition(), b2Vec2(0.0f, 1.0f));
        def.collideConnected = false;
        xLock_ = world.CreateJoint(&def);
    }
}

void Rigidbody2D::SetBodyType(BodyType type) {
    bodyType_ = type;
    pullDue_ = true;
    if (!body_) return;
    body_->SetType(ToBox2D(type));
    body_->SetBullet(type == BodyType::Dynamic);
    // Changing the type makes Box2D recompute the mass from the fixtures, and the x lock exists
    // only for dynamic bodies, so both are applied again.
    ApplyMass();
    ApplyConstraints();
}

void Rigidbody2D::SetMass(float mass) {
    mass_ = mass;
    ApplyMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (!body_) return;
    body_->SetGravityScale(scale);
    // A sleeping body would not notice the new gravity until something else woke it.
    body_->SetAwake(true);
}

void Rigidbody2D::SetConstraints(bool freezePositionX, bool freezeRotation) {
    freezePositionX_ = freezePositionX;
    freezeRotation_ = freezeRotation;
    ApplyConstraints();
}

Vec2 Rigidbody2D::velocity() const {
    if (!body_) return pendingVelocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    // Kept as well, so a body made later starts with it.
    pendingVelocity_ = velocity;
    if (body_) body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() / kDegToRad : pendingAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    pendingAngularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::AddForce(Vec2 force) {
    // Without a body the force is dropped, not kept as a velocity is.
    if (body_) body_->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::PushTransform() {
    if (!body_) return;
    const Transform::Pose pose = transform().WorldPose();
    // Tested before the early return below, since an object may change its scale without moving.
    if (!(pose.scale == syncedScale_)) RebuildFixtures();
    const Vec3 p = pose.position;
    const float r = pose.rotation;
    // Exact comparison works because the synced values were read from the transform itself.
    if (p.x == syncedPosition_.x && p.y == syncedPosition_.y && r == syncedRotation_) return;
    body_->SetTransform(b2Vec2(p.x, p.y), r * kDegToRad);
    body_->SetAwake(true);  // a body put somewhere new must fall or collide from there
    syncedPosition_ = p;
    syncedRotation_ = r;
    pullDue_ = true;
    // A moved body that is locked to a line must be locked to the new line.
    if (xLock_) ApplyConstraints();
}

void Rigidbody2D::PullTransform() {
    // A disabled body is not simulated, so the transform keeps what game code gave it.
    if (!body_ || !body_->IsEnabled()) return;
    if (bodyType_ == BodyType::Static && !pullDue_) return;
    pullDue_ = false;
    const b2Vec2 p = body_->GetPosition();
    // Read first to keep z, which Box2D does not know.
    Vec3 position = transform().Position();
    position.x = p.x;
    position.y = p.y;
    transform().SetPosition(position);
    transform().SetRotation(body_->GetAngle() / kDegToRad);
    // Read back rather than taken from the body: conversion to degrees and to local space can
    // round, and the next push would take the difference for a move and wake the body.
    syncedPosition_ = transform().Position();
    syncedRotation_ = transform().Rotation();
}

}  // namespace engine
