/*
 * Checks how pillars move once landed on and when they are removed, using the pillars of the
 * game's first layout. The index parity gives the direction: odd pillars sink and even ones rise,
 * both at 2 units per second, while pillar 0 stays put.
 */
#include "game/Obstacle.h"

#include "GameFixture.h"

namespace game::testing {

using ObstacleTest = GameFixture;

TEST_F(ObstacleTest, LandedPillarsMoveByIndexAndKeepTheirSpeed) {
    Press("PlayButton");
    DropOnPillar(1, 0.1f);
    auto* odd = PillarWithIndex(1);
    ASSERT_TRUE(odd->GetComponent<Obstacle>()->active);
    EXPECT_FLOAT_EQ(Piece().speed, -2.0f);
    const float before = odd->transform.Position().y;
    RunSeconds(1.0f);
    // One second at -2 units per second; the tolerance covers a step or so of timing.
    EXPECT_NEAR(odd->transform.Position().y, before - 2.0f, 0.05f);
    EXPECT_NEAR(odd->transform.Position().x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(odd->GetComponent<Obstacle>()->MoveObstacle(), -2.0f);

    auto* even = PillarWithIndex(2);
    EXPECT_FLOAT_EQ(even->GetComponent<Obstacle>()->MoveObstacle(), 2.0f);
}

TEST_F(ObstacleTest, StartingPillarNeverMoves) {
    auto& start = *PillarWithIndex(0)->GetComponent<Obstacle>();
    EXPECT_EQ(start.MoveObstacle(), 0.0f);
    EXPECT_FALSE(start.active);
}

TEST_F(ObstacleTest, OnlyPillarsBehindTheCameraOrFarBelowAreRemoved) {
    auto* ahead = PillarWithIndex(1);
    ahead->transform.SetPosition({1.0f, 30.0f, 0.0f});  // risen out of the top while ahead
    RunFrames(2);
    EXPECT_NE(PillarWithIndex(1), nullptr);
    // The start pillar stands at x = -1.5, which is now 7.5 units left of the camera.
    Manager().cam->transform().SetPosition({6.0f, 0.0f, -10.0f});  // the start pillar falls behind
    RunFrames(2);
    EXPECT_EQ(PillarWithIndex(0), nullptr);
}

}  // namespace game::testing
