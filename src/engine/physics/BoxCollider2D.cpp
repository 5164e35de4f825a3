/*
 * Turns the box into a Box2D fixture with the object's scale built in, so a later change of scale
 * needs the fixture made anew.
 */
#include "engine/physics/BoxCollider2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

void BoxCollider2D::OnAttach() {
    // With no body yet there is nothing to do: Rigidbody2D gathers the colliders when it attaches.
    if (auto* body = gameObject().GetComponent<Rigidbody2D>(); body && body->Body()) body->RebuildFixtures();
}

void BoxCollider2D::AddFixture(b2Body& body, Vec3 scale, std::uint64_t objectId) const {
    // A mirrored object has a negative scale, so the absolute value is taken; the floor keeps a
    // box scaled to zero from becoming a degenerate polygon. Size 1 at scale -2 gives a half width
    // of 1.
    const float halfWidth = std::max(std::abs(size.x * scale.x) * 0.5f, 0.005f);
    const float halfHeight = std::max(std::abs(size.y * scale.y) * 0.5f, 0.005f);
    b2PolygonShape shape;
    shape.SetAsBox(halfWidth, halfHeight, b2Vec2(offset.x * scale.x, offset.y * scale.y), 0.0f);
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1.0f;
    def.friction = friction;
    def.restitution = bounciness;
    def.userData.pointer = static_cast<uintptr_t>(objectId);
    body.CreateFixture(&def);
}

}  // namespace engine
