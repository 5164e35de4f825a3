#pragma once

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Scene;
class Rigidbody2D;

// Owns the Box2D world. Bodies are created by Rigidbody2D components and live as long as their object.
// Contacts that begin inside a step are collected and handed out after the step, so game code never
// changes the world while Box2D is solving it.
class PhysicsWorld : private b2ContactListener {
public:
    PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    void SetGravity(Vec2 gravity);
    Vec2 Gravity() const;

    // One fixed step: transforms moved by game code are pushed to their bodies, Box2D steps, bodies are
    // written back to transforms, then OnCollisionEnter2D goes to both sides of each new contact.
    void Step(Scene& scene, float seconds);

    b2World& World() { return world_; }
    b2Body* Ground() { return ground_; }

    void Register(Rigidbody2D& body);
    void Unregister(Rigidbody2D& body);

    int velocityIterations = 8;
    int positionIterations = 3;

private:
    struct ContactBegin {
        std::uint64_t a;
        std::uint64_t b;
        Vec2 point;
        Vec2 velocityA;
        Vec2 velocityB;
    };

    void BeginContact(b2Contact* contact) override;
    void Dispatch(Scene& scene);

    b2World world_;
    b2Body* ground_ = nullptr;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<ContactBegin> contacts_;
    std::vector<ContactBegin> dispatching_;  // the step's contacts being handed out
};

}  // namespace engine
