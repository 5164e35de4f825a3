#include "game/CameraFollowTarget.h"

#include "GameFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SpriteRenderer.h"

namespace game::testing {

// Where the piece's bottom comes down to `topY` on a jump from `from`, following the physics step's
// integration: the force acts in the first step, gravity in every one.
float LandingX(engine::Vec2 from, float mass, float topY, float gravityY, float step) {
    constexpr float kHalfHeight = 0.4f;
    constexpr float kGravityScale = 3.0f;
    engine::Vec2 v{GameManager::kJumpForce.x / mass * step, GameManager::kJumpForce.y / mass * step};
    engine::Vec2 p = from;
    for (int i = 0; i < 1000; ++i) {
        v.y += gravityY * kGravityScale * step;
        p = {p.x + v.x * step, p.y + v.y * step};
        if (v.y < 0.0f && p.y - kHalfHeight <= topY) return p.x;
    }
    return p.x;
}

// The highest pillar a jump can aim at, reached from ever higher starts: the last one begins with the
// piece's top at the view's top, and its arc rises more than 3 units above that.
class HighArcTest : public GameFixture, public ::testing::WithParamInterface<float> {};

TEST_P(HighArcTest, AnArcThatWouldLandNeverLeavesTheTop) {
    Press("PlayButton");
    RunFrames(30);
    const float startY = GetParam();
    const float topY = Manager().maxYObstaclePosition;
    const engine::Vec2 from{-1.5f, startY};
    const float landingX = LandingX(from, Manager().playerBody->mass(), topY, engine_.physics().Gravity().y,
                                    engine_.time.fixedDeltaTime);
    PillarWithIndex(1)->transform.SetPosition({landingX, topY, 0.0f});
    Manager().player->transform.SetPosition({from.x, from.y, 0.0f});
    Manager().playerBody->SetVelocity({0.0f, 0.0f});
    TapEmpty();
    for (int i = 0; i < 180 && !Piece().onPillar && Screens().gameState == GameState::PLAYING; ++i)
        RunFrames(1);
    EXPECT_EQ(Screens().gameState, GameState::PLAYING);
    EXPECT_TRUE(Piece().onPillar) << "the jump did not land";
    EXPECT_TRUE(Piece().spriteRenderer->enabled()) << "the piece left the view";
    EXPECT_GE(Score().currentScore, 1);
    EXPECT_EQ(Manager().cam->transform().Position().y, 0.0f) << "the camera did not settle back";
}

INSTANTIATE_TEST_SUITE_P(StartHeights, HighArcTest, ::testing::Values(0.0f, 2.5f, 4.0f, 4.55f));

}  // namespace game::testing
