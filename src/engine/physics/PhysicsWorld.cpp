/*
 * Runs the physics step around a list of registered bodies: transforms go in, Box2D solves,
 * transforms come out, and only then do the contacts reach game code. Box2D calls back into this
 * object during the solve, where contacts are merely recorded by object id. The list holds plain
 * pointers that it does not own, so a body must unregister before it goes away.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

PhysicsWorld::PhysicsWorld() : world_(b2Vec2(0.0f, -9.81f)) {
    world_.SetContactListener(this);
    // A body at rest goes to sleep and stays exactly where it settled, so a run does not depend on how
    // long a piece stood still (a resting contact would otherwise keep creeping by tiny amounts).
    world_.SetAllowSleeping(true);
    // A default definition is a static body at the origin. It gets no fixture here and serves as
    // the fixed end of the x lock joints.
    b2BodyDef ground;
    ground_ = world_.CreateBody(&ground);
}

PhysicsWorld::~PhysicsWorld() { world_.SetContactListener(nullptr); }

void PhysicsWorld::SetGravity(Vec2 gravity) { world_.SetGravity(b2Vec2(gravity.x, gravity.y)); }

Vec2 PhysicsWorld::Gravity() const {
    const b2Vec2 g = world_.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::Register(Rigidbody2D& body) { bodies_.push_back(&body); }

void PhysicsWorld::Unregister(Rigidbody2D& body) { std::erase(bodies_, &body); }

void PhysicsWorld::Step(Scene& scene, float seconds) {
    for (Rigidbody2D* body : bodies_) body->PushTransform();
    world_.Step(seconds, velocityIterations, positionIterations);
    // All bodies are pulled before any handler runs, so a handler sees every object where this
    // step left it.
    for (Rigidbody2D* body : bodies_) body->PullTransform();
    Dispatch(scene);
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    // Read before the solver answers this contact, so these are the speeds of the approach, not of
    // the rebound.
    const b2Vec2 va = fa->GetBody()->GetLinearVelocity();
    const b2Vec2 vb = fb->GetBody()->GetLinearVelocity();
    // A contact without manifold points, such as one with a sensor, falls back to the position of
    // the first body.
    const b2Vec2 point =
        contact->GetManifold()->pointCount > 0 ? manifold.points[0] : fa->GetBody()->GetPosition();
    contacts_.push_back({fa->GetUserData().pointer,
                         fb->GetUserData().pointer,
                         {point.x, point.y},
                         {va.x, va.y},
                         {vb.x, vb.y}});
}

void PhysicsWorld::Dispatch(Scene& scene) {
    // Set aside before the handlers run; both lists keep their room from step to step.
    dispatching_.swap(contacts_);
    contacts_.clear();
    auto deliver = [&scene](std::uint64_t self, std::uint64_t other, const Collision2D& base) {
        GameObject* a = scene.FindById(self);
        GameObject* b = scene.FindById(other);
        // Looked up anew for each delivery, since an earlier handler may have destroyed or
        // deactivated either object. Only the receiver has to be active.
        if (!a || !b || a->IsDestroyed() || b->IsDestroyed() || !a->ActiveInHierarchy()) return;
        Collision2D collision = base;
        collision.gameObject = b;
        a->SendToBehaviours([&collision](Behaviour& behaviour) { behaviour.OnCollisionEnter2D(collision); });
    };
    for (const auto& c : dispatching_) {
        // If a falls at (0, -5) onto a resting b, a is told (0, 5) and b is told (0, -5).
        deliver(c.a, c.b, {nullptr, c.point, c.velocityB - c.velocityA});
        deliver(c.b, c.a, {nullptr, c.point, c.velocityA - c.velocityB});
    }
    dispatching_.clear();
}

}  // namespace engine
