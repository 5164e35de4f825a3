/*
 * Checks what happens when the piece touches a pillar or leaves the view. The parameterised test
 * calls the collision handler directly to pin the exact distance limits, and the others let
 * physics bring the piece down through the fixture's drop helper. The outcome shows in the score,
 * the piece's state and the screen the game is on.
 */
#include "game/Player.h"

#include "GameFixture.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game::testing {

// One landing: the piece's horizontal offset from the pillar's centre and the result it must give.
struct LandingCase {
    float dx;
    int points;  // 0: the game ends
    bool perfect;
    friend void PrintTo(const LandingCase& c, std::ostream* os) { *os << "dx " << c.dx; }
};

class PlayerLandingTest : public GameFixture, public ::testing::WithParamInterface<LandingCase> {};

// The contact is judged straight from the positions, so the second pillar is moved to x = 0 and the
// distance is exactly the piece's x, with no solver jitter in between.
TEST_P(PlayerLandingTest, DistanceFromCentreDecidesTheLanding) {
    const LandingCase c = GetParam();
    Press("PlayButton");
    engine::GameObject* pillar = PillarWithIndex(1);
    pillar->transform.SetPosition({0.0f, 0.0f, 0.0f});
    Manager().player->transform.SetPosition({c.dx, 0.4f, 0.0f});
    // Set by hand because no tap has started a jump here.
    Manager().inAir = true;
    engine::Collision2D contact;
    contact.gameObject = pillar;
    Piece().OnCollisionEnter2D(contact);
    if (c.points == 0) {
        EXPECT_NE(Screens().gameState, GameState::PLAYING);
        EXPECT_FALSE(Piece().onPillar);
        return;
    }
    EXPECT_EQ(Screens().gameState, GameState::PLAYING);
    EXPECT_EQ(Score().currentScore, c.points);
    EXPECT_TRUE(Piece().onPillar);
    EXPECT_FALSE(Manager().inAir);
    EXPECT_EQ(Piece().State->sprite, c.perfect ? Piece().happyImage : Piece().sadImage);
    // A perfect landing also pulls the piece onto the centre: from 0.049 it must end at 0.
    if (c.perfect) {
        EXPECT_NEAR(Manager().player->transform.Position().x, 0.0f, 1e-4f);
    }
}

// The values sit on both sides of each limit. Below 0.05 is perfect for 2 points, from 0.05 up to
// and including 0.45 gives 1 point, and beyond that the game ends. The negative offsets show that
// only the distance counts, not the side.
INSTANTIATE_TEST_SUITE_P(Thresholds, PlayerLandingTest,
                         ::testing::Values(LandingCase{0.0f, 2, true}, LandingCase{0.049f, 2, true},
                                           LandingCase{0.05f, 1, false}, LandingCase{0.3f, 1, false},
                                           LandingCase{-0.45f, 1, false}, LandingCase{0.45f, 1, false},
                                           LandingCase{0.4501f, 0, false}, LandingCase{-0.46f, 0, false}));

using PlayerTest = GameFixture;

TEST_F(PlayerTest, FallingOntoAPillarEdgeEndsTheGameAndTheFallGoesOn) {
    Press("PlayButton");
    // 0.47 is just past the 0.45 limit, so the piece touches the pillar yet does not land.
    DropOnPillar(1, 0.47f);
    EXPECT_NE(Screens().gameState, GameState::PLAYING);
    EXPECT_FALSE(Piece().onPillar);
    EXPECT_EQ(Score().currentScore, 0);
}

TEST_F(PlayerTest, ALandingInThePhysicsStepSettlesThePiece) {
    Press("PlayButton");
    DropOnPillar(1, 0.2f);
    EXPECT_TRUE(Piece().onPillar);
    EXPECT_EQ(Score().currentScore, 1);
    // Gravity is off after a landing, so the piece is not pulled down while it rides the pillar.
    EXPECT_EQ(Manager().playerBody->gravityScale(), 0.0f);
}

TEST_F(PlayerTest, StartingPillarOnlyRecolours) {
    Press("PlayButton");
    RunFrames(5);
    // A drop in the dead centre would score 2 on another pillar; on the starting one it scores
    // nothing and does not count as a landing.
    DropOnPillar(0, 0.0f);
    EXPECT_EQ(Score().currentScore, 0);
    EXPECT_FALSE(Piece().onPillar);
    EXPECT_EQ(Piece().spriteRenderer->color,
              PillarWithIndex(0)->GetComponent<engine::SpriteRenderer>()->color);
}

TEST_F(PlayerTest, RidingAnEvenPillarUpOutOfViewEndsTheGame) {
    Press("PlayButton");
    DropOnPillar(2, 0.2f);
    ASSERT_TRUE(Piece().onPillar);
    EXPECT_GT(Piece().speed, 0.0f);
    // At 2 units per second the pillar would rise 12 units in this time, which carries the piece
    // out of view.
    RunSeconds(6.0f);
    EXPECT_EQ(Screens().gameState, GameState::MENU);  // a score of 1 is below the continue threshold
}

TEST_F(PlayerTest, LeavingTheViewOutsidePlayEndsNothing) {
    // Far below the view while the menu is still showing, so there is no game to end.
    Manager().player->transform.SetPosition({-1.5f, -30.0f, 0.0f});
    RunFrames(3);
    EXPECT_EQ(Screens().gameState, GameState::MENU);
    EXPECT_FALSE(Piece().spriteRenderer->enabled());
}

}  // namespace game::testing
