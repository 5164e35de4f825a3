/*
 * Steps a headless engine in frames of 0.02 s and compares bodies with hand-worked motion,
 * contacts and placements. Box builds an object with a body and a collider, Step advances the
 * world once, and the tests then read the body, its transform or a ContactLog added to the object.
 * Gravity is on unless a test sets it to zero, so tests about pushes switch it off first.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>

#include "engine/HeadlessEngine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine::testing {
namespace {

class ContactLog : public Cloneable<ContactLog, Behaviour> {
public:
    int count = 0;
    // Stays null until the first contact; it points at an object of the scene and does not own it.
    GameObject* other = nullptr;
    void OnCollisionEnter2D(const Collision2D& collision) override {
        ++count;
        other = collision.gameObject;
    }
};

class PhysicsWorldTest : public HeadlessEngine {
protected:
    Rigidbody2D& Box(const std::string& name, Vec3 at, Vec2 size, BodyType type, float mass = 1.0f) {
        GameObject& object = Create(name);
        object.transform.localPosition = at;
        auto& body = object.AddComponent<Rigidbody2D>();
        body.SetBodyType(type);
        body.SetMass(mass);
        object.AddComponent<BoxCollider2D>().size = size;
        return body;
    }
    // The expected velocities are worked out with this same 0.02, so the two must change together.
    void Step() { engine_.Frame(0.02f, false); }
};

TEST_F(PhysicsWorldTest, AForceActsDuringTheNextStepOnly) {
    engine_.physics().SetGravity({0.0f, 0.0f});
    Rigidbody2D& body = Box("Piece", {}, {0.4f, 0.8f}, BodyType::Dynamic, 0.5f);
    body.AddForce({10.0f, 20.0f});
    Step();
    // Velocity gained is force * time / mass: 10 * 0.02 / 0.5 = 0.4 across and 20 * 0.02 / 0.5 =
    // 0.8 up. A force still acting in the second step would bring the latter to 1.6.
    EXPECT_FLOAT_EQ(body.velocity().x, 10.0f * 0.02f / 0.5f);
    EXPECT_FLOAT_EQ(body.velocity().y, 20.0f * 0.02f / 0.5f);
    Step();
    EXPECT_FLOAT_EQ(body.velocity().y, 20.0f * 0.02f / 0.5f) << "the force was cleared after its step";
}

TEST_F(PhysicsWorldTest, ContactsReachBothSidesAfterTheStep) {
    Rigidbody2D& floor = Box("Floor", {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f}, BodyType::Kinematic);
    // With sizes as full extents, the floor's top is at 0.5 and the piece's underside at 0.52, so
    // it starts apart and has to fall into contact.
    Rigidbody2D& piece = Box("Piece", {0.0f, 0.62f, 0.0f}, {0.4f, 0.2f}, BodyType::Dynamic);
    auto& floorLog = floor.gameObject().AddComponent<ContactLog>();
    auto& pieceLog = piece.gameObject().AddComponent<ContactLog>();
    // Stops at the first step that logs a contact, so a count of 1 on both logs shows that both
    // sides heard of it in that same step.
    for (int i = 0; i < 20 && pieceLog.count == 0; ++i) Step();
    EXPECT_EQ(pieceLog.count, 1);
    EXPECT_EQ(pieceLog.other, &floor.gameObject());
    EXPECT_EQ(floorLog.count, 1);
    EXPECT_EQ(floorLog.other, &piece.gameObject());
}

TEST_F(PhysicsWorldTest, FrozenXKeepsABodyOnItsLineWhenPushed) {
    engine_.physics().SetGravity({0.0f, 0.0f});
    Rigidbody2D& pillar = Box("Pillar", {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f}, BodyType::Dynamic, 100.0f);
    pillar.SetConstraints(true, true);
    Rigidbody2D& ball = Box("Ball", {-1.0f, 0.0f, 0.0f}, {0.4f, 0.4f}, BodyType::Dynamic, 50.0f);
    ball.SetVelocity({20.0f, 0.0f});
    // The ball's right edge starts 1.3 units from the pillar and covers 0.4 a step, so it hits
    // within the first few steps. The 50 steps last one second, in which the pillar rises about 2
    // units.
    for (int i = 0; i < 50; ++i) {
        pillar.SetVelocity({0.0f, 2.0f});  // as a moving pillar does every step
        Step();
    }
    EXPECT_NEAR(pillar.transform().Position().x, 1.0f, 1e-3f);
    EXPECT_GT(pillar.transform().Position().y, 1.0f);
    EXPECT_EQ(pillar.transform().Rotation(), 0.0f);
}

// A static body is put where its object was placed, and the object then reads what the body holds (an
// angle comes back through radians, 30 degrees as a hair more), on that step and on the still steps after.
TEST_F(PhysicsWorldTest, AStaticBodyPlacedByItsObjectIsReadBackFromTheBody) {
    Rigidbody2D& pillar = Box("Pillar", {0.0f, 0.0f, 0.0f}, {1.0f, 4.0f}, BodyType::Static);
    Step();
    pillar.transform().localPosition = {2.5f, -1.25f, 0.0f};
    pillar.transform().localRotation = 30.0f;
    // Taken before the step: changing the transform alone does not turn the body, the next step
    // does.
    const float heldAngle = pillar.Body()->GetAngle();
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        Step();
        ASSERT_NE(pillar.Body()->GetAngle(), heldAngle) << "the body was turned";
        EXPECT_EQ(pillar.Body()->GetPosition().x, 2.5f);
        EXPECT_EQ(pillar.transform().Position(), (Vec3{2.5f, -1.25f, 0.0f}));
        // Exact equality holds because both sides come from the same radians; comparing with 30.0f
        // would not.
        EXPECT_EQ(pillar.transform().Rotation(), pillar.Body()->GetAngle() / kDegToRad);
    }
    EXPECT_NE(pillar.transform().Rotation(), 30.0f) << "30 degrees do not come back through radians exactly";
}

TEST_F(PhysicsWorldTest, NoStepRunsWhileTimeIsStopped) {
    Rigidbody2D& body = Box("Piece", {}, {0.4f, 0.8f}, BodyType::Dynamic);
    engine_.time.timeScale = 0.0f;
    RunFrames(30);
    EXPECT_EQ(body.transform().Position(), (Vec3{}));
    engine_.time.timeScale = 1.0f;
    RunFrames(30);
    EXPECT_LT(body.transform().Position().y, 0.0f);
}

}  // namespace
}  // namespace engine::testing
