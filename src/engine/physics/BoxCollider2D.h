#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace engine {

// A box shape in the object's local space (multiplied by the object's world scale). It becomes a
// fixture of the Rigidbody2D on the same object; the fixture's user data is the object's id.
class BoxCollider2D : public Cloneable<BoxCollider2D> {
public:
    Vec2 size{1.0f, 1.0f};
    Vec2 offset{};
    float friction = 0.4f;
    float bounciness = 0.0f;

    void AddFixture(b2Body& body, Vec3 scale, std::uint64_t objectId) const;
    // Added to an object whose body already exists: the body takes this shape too.
    void OnAttach() override;
};

}  // namespace engine
