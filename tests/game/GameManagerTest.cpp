#include "game/GameManager.h"

#include <vector>

#include "GameFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace game::testing {

using GameManagerTest = GameFixture;

TEST_F(GameManagerTest, FirstLayoutHasTheFixedPillarsAndALowThirdOne) {
    ASSERT_NE(PillarWithIndex(0), nullptr);
    EXPECT_EQ(PillarWithIndex(0)->transform.Position().x, -1.5f);
    EXPECT_EQ(PillarWithIndex(0)->transform.Position().y, -1.0f);
    EXPECT_EQ(PillarWithIndex(1)->transform.Position().x, 1.0f);
    EXPECT_EQ(PillarWithIndex(1)->transform.Position().y, 0.0f);
    const engine::Vec3 third = PillarWithIndex(2)->transform.Position();
    EXPECT_FLOAT_EQ(third.x, 3.5f);
    EXPECT_GE(third.y, -4.0f);
    EXPECT_LE(third.y, -0.25f);
    EXPECT_EQ(PillarWithIndex(2)->transform.localScale, (engine::Vec3{1.0f, 20.0f, 0.0f}));
}

TEST_F(GameManagerTest, NewPillarsZigZagWithinTheBounds) {
    for (int i = 0; i < 200; ++i) {
        const float before = Manager().lastObstacle->transform.Position().y;
        Manager().CreateNewObstacle();
        const float y = Manager().lastObstacle->transform.Position().y;
        if (Manager().obstacleIndex % 2 != 0) {
            EXPECT_GE(y, before + 0.25f);
            EXPECT_LE(y, Manager().maxYObstaclePosition);
        } else {
            EXPECT_LE(y, before - 0.25f);
            EXPECT_GE(y, Manager().minYObstaclePosition);
        }
    }
}

TEST_F(GameManagerTest, TapsOutsidePlayAndOnButtonsNeverJump) {
    TapEmpty();  // in the menu
    EXPECT_FALSE(Manager().inAir);
    Press("PlayButton");
    ASSERT_EQ(Screens().gameState, GameState::PLAYING);
    EXPECT_FALSE(Manager().inAir);  // the press that started play is a button press
    Press("PauseButton");
    EXPECT_EQ(Screens().gameState, GameState::PAUSED);
    EXPECT_FALSE(Manager().inAir);
}

TEST_F(GameManagerTest, FirstJumpLandsOnTheSecondPillar) {
    Press("PlayButton");
    RunFrames(30);  // settle on the starting pillar
    TapEmpty();
    EXPECT_TRUE(Manager().inAir);
    TapEmpty();  // a second tap in the air does nothing
    RunSeconds(2.0f);
    EXPECT_EQ(Screens().gameState, GameState::PLAYING);
    EXPECT_TRUE(Piece().onPillar);
    EXPECT_GE(Score().currentScore, 1);
    EXPECT_NEAR(Manager().player->transform.Position().x, 1.0f, 0.45f);
}

TEST_F(GameManagerTest, RestartFromPauseLeavesTimeRunningAndPlaying) {
    Press("PlayButton");
    Press("PauseButton");
    ASSERT_EQ(engine_.time.timeScale, 0.0f);
    Press("RestartButton");
    EXPECT_EQ(engine_.time.timeScale, 1.0f);
    EXPECT_EQ(Screens().gameState, GameState::PLAYING);
}

// Only a game in play can end: a second end (the piece leaving the view after its side hit) or an end
// while paused must neither restart the countdown nor send the game to another screen.
TEST_F(GameManagerTest, AGameOverOutsidePlayChangesNothing) {
    Press("PlayButton");
    Score().UpdateScore(12);
    Manager().GameOver();
    RunFrames(1);
    ASSERT_EQ(Screens().gameState, GameState::GAMEOVER);
    RunSeconds(2.0f);
    const std::string countdown = Screens().Watchads_Text->text;
    ASSERT_EQ(countdown, "8");
    Manager().GameOver();
    RunFrames(1);
    EXPECT_EQ(Screens().gameState, GameState::GAMEOVER);
    EXPECT_EQ(Screens().Watchads_Text->text, countdown);

    Screens().ShowMainMenu();
    Press("PlayButton");
    Score().UpdateScore(12);
    Press("PauseButton");
    ASSERT_EQ(Screens().gameState, GameState::PAUSED);
    Manager().GameOver();
    RunFrames(1);
    EXPECT_EQ(Screens().gameState, GameState::PAUSED);
    EXPECT_EQ(Score().currentScore, 12);
}

// Notes the piece's height before each physics step.
class StepHeights : public engine::Cloneable<StepHeights, engine::Behaviour> {
public:
    engine::GameObject* piece = nullptr;
    std::vector<float> heights;

    void FixedUpdate() override { heights.push_back(piece->transform.Position().y); }
};

// Frames of 1/60 s and steps of 0.02 s: one frame in six runs no step. Whichever frame the tap comes in,
// its force acts in the first step that runs after it.
class TapPhaseTest : public GameFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TapPhaseTest, TheJumpForceActsInTheFirstStepAfterTheTap) {
    Press("PlayButton");
    RunFrames(30 + GetParam());
    ASSERT_FALSE(Manager().inAir);
    auto& probe = engine_.scene().CreateObject("StepHeights").AddComponent<StepHeights>();
    probe.piece = Manager().player;
    RunFrames(1);
    const std::size_t before = probe.heights.size();
    app::TapScreen(engine_, {engine_.render().Width() * 0.5f, engine_.render().Height() * 0.35f});
    for (int i = 0; i < 3 && probe.heights.size() < before + 2; ++i) RunFrames(1);
    ASSERT_GE(probe.heights.size(), before + 2);
    EXPECT_GT(probe.heights[before + 1] - probe.heights[before], 0.15f)
        << "the piece did not rise in the first step after the tap";
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, TapPhaseTest, ::testing::Range(0, 6));

}  // namespace game::testing
