/*
 * Rebuilds a Box2D world as a second, independent one that can be stepped alone. Bodies are copied
 * first, and a map from each original to its copy then lets the joints be attached to the right
 * bodies. The original is read only while the copy is built; afterwards the two worlds share
 * nothing. Contacts and accumulated impulses are not carried over, so the copy's first step finds
 * its contacts afresh.
 */
#include "speed/BareWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_prismatic_joint.h>

#include <stdexcept>
#include <unordered_map>

namespace bench {

namespace {

constexpr float kStep = 0.02f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2Body* CopyBody(b2World& world, const b2Body& original) {
    b2BodyDef def;
    def.type = original.GetType();
    def.position = original.GetPosition();
    def.angle = original.GetAngle();
    def.linearVelocity = original.GetLinearVelocity();
    def.angularVelocity = original.GetAngularVelocity();
    def.linearDamping = original.GetLinearDamping();
    def.angularDamping = original.GetAngularDamping();
    def.allowSleep = original.IsSleepingAllowed();
    def.awake = original.IsAwake();
    def.fixedRotation = original.IsFixedRotation();
    def.bullet = original.IsBullet();
    def.enabled = original.IsEnabled();
    def.gravityScale = original.GetGravityScale();
    b2Body* body = world.CreateBody(&def);
    for (const b2Fixture* f = original.GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fixture;
        // CreateFixture clones the shape, so pointing at the original's shape here ties nothing
        // together.
        fixture.shape = f->GetShape();
        fixture.friction = f->GetFriction();
        fixture.restitution = f->GetRestitution();
        fixture.restitutionThreshold = f->GetRestitutionThreshold();
        fixture.density = f->GetDensity();
        fixture.isSensor = f->IsSensor();
        fixture.filter = f->GetFilterData();
        body->CreateFixture(&fixture);
    }
    // Creating fixtures recomputes the mass from their densities, so the original's mass, centre
    // and inertia are set after the last fixture. Box2D ignores SetMassData on bodies that are not
    // dynamic.
    if (original.GetType() == b2_dynamicBody) {
        b2MassData mass;
        original.GetMassData(&mass);
        body->SetMassData(&mass);
    }
    return body;
}

}  // namespace

BareWorld::BareWorld(b2World& original) : world_(std::make_unique<b2World>(original.GetGravity())) {
    world_->SetAllowSleeping(original.GetAllowSleeping());
    world_->SetWarmStarting(original.GetWarmStarting());
    world_->SetContinuousPhysics(original.GetContinuousPhysics());
    world_->SetSubStepping(original.GetSubStepping());
    std::unordered_map<const b2Body*, b2Body*> copies;
    for (b2Body* b = original.GetBodyList(); b; b = b->GetNext()) copies[b] = CopyBody(*world_, *b);
    for (b2Joint* j = original.GetJointList(); j; j = j->GetNext()) {
        // Checked before the cast below, which relies on it. Another joint type stops the copy, as
        // leaving it out would give a world with different physics.
        if (j->GetType() != e_prismaticJoint) throw std::runtime_error("only prismatic joints are copied");
        const auto& prismatic = static_cast<const b2PrismaticJoint&>(*j);
        b2PrismaticJointDef def;
        def.bodyA = copies.at(j->GetBodyA());
        def.bodyB = copies.at(j->GetBodyB());
        def.collideConnected = j->GetCollideConnected();
        def.localAnchorA = prismatic.GetLocalAnchorA();
        def.localAnchorB = prismatic.GetLocalAnchorB();
        def.localAxisA = prismatic.GetLocalAxisA();
        // Angle, anchors and axis are copied one by one. The definition's Initialize would take
        // the current pose as zero translation, and the limits would then apply from the wrong
        // place.
        def.referenceAngle = prismatic.GetReferenceAngle();
        def.enableLimit = prismatic.IsLimitEnabled();
        def.lowerTranslation = prismatic.GetLowerLimit();
        def.upperTranslation = prismatic.GetUpperLimit();
        def.enableMotor = prismatic.IsMotorEnabled();
        def.maxMotorForce = prismatic.GetMaxMotorForce();
        def.motorSpeed = prismatic.GetMotorSpeed();
        world_->CreateJoint(&def);
    }
}

void BareWorld::Step() { world_->Step(kStep, kVelocityIterations, kPositionIterations); }

}  // namespace bench
