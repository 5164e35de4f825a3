/*
 * Checks how the end of a game treats the best score: a higher score replaces it in the shared
 * values, the settings and the labels, and a lower one leaves it alone. The score is set directly
 * after starting play, since only a game in play can end.
 */
#include "game/ScoreManager.h"

#include "GameFixture.h"
#include "economy/GlobalValues.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"

namespace game::testing {

using ScoreManagerTest = GameFixture;

TEST_F(ScoreManagerTest, BeatingTheBestScoreRaisesItEverywhere) {
    Press("PlayButton");
    Score().UpdateScore(7);
    Manager().GameOver();
    EXPECT_EQ(economy::GlobalValues::Instance()->CurrentTrophy, "7");
    EXPECT_EQ(Score().highScoreLabel->text, "7");
    EXPECT_EQ(Score().highScoreGameOverLabel->text, "7");
    EXPECT_EQ(Score().currentScoreGameOverLabel->text, "7");
    EXPECT_EQ(engine_.settings().GetInt("HighScore", -1), 7);
    // The finished game's score is kept here while the running score goes back to 0.
    EXPECT_EQ(Score().current, 7);
    EXPECT_EQ(Score().currentScore, 0);
}

TEST_F(ScoreManagerTest, ALowerScoreKeepsTheBest) {
    economy::GlobalValues::Instance()->CurrentTrophy = "20";
    Press("PlayButton");
    // Equal to the best, so it must change nothing; the 3 further down covers a lower score.
    Score().UpdateScore(20);
    Manager().GameOver();
    EXPECT_EQ(economy::GlobalValues::Instance()->CurrentTrophy, "20");
    Screens().ShowMainMenu();
    Press("PlayButton");
    Score().UpdateScore(3);
    Manager().GameOver();
    RunFrames(1);
    EXPECT_EQ(Score().highScoreLabel->text, "20");
}

TEST_F(ScoreManagerTest, RestartShowsZeroAfterAGameOver) {
    Press("PlayButton");
    Score().UpdateScore(12);
    Manager().GameOver();
    Manager().RestartGame();
    EXPECT_EQ(Score().currentScoreLabel->text, "0");
}

}  // namespace game::testing
