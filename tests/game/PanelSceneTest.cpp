/*
 * Exercises the shared panels inside the full game scene, through the same buttons a player
 * presses. The pop-up is reached from the game-over screen, while the consent panel is shown
 * directly. Both open and close over time, so the tests run half a second before reading the
 * settled state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "panels/ConsentPanel.h"
#include "panels/PopUpPanel.h"
#include "panels/SharedUIManager.h"

namespace game::testing {
namespace {

class PanelSceneTest : public GameFixture {
protected:
    // Ends a game at a score that earns the continue offer.
    void ReachGameOver() {
        Press("PlayButton");
        // Set directly rather than by landing on pillars; 12 is above the 10 points from which the
        // offer appears.
        Score().currentScore = 12;
        Manager().GameOver();
        RunFrames(2);
        ASSERT_EQ(Screens().gameState, GameState::GAMEOVER);
    }
};

TEST_F(PanelSceneTest, ContinueAndCoinButtonsTellThatNoAdvertIsReady) {
    ReachGameOver();
    panels::PopUpPanel& popUp = panels::SharedUIManager::PopUpPanel();
    // The pop-up must be closed again at the end of each pass, or the second button would be
    // checked against the first one's message.
    for (const char* button : {"ContinueButton", "CoinsButton"}) {
        SCOPED_TRACE(button);
        Press(button);
        EXPECT_TRUE(popUp.Showing());
        EXPECT_EQ(popUp._titleTxt->text, "Advertisement");
        EXPECT_EQ(popUp._messageTxt->text, "Ads Not Ready....Please Try Again Later");
        RunSeconds(0.5f);
        EXPECT_EQ(popUp.CurrentShowState(), panels::ShowState::Show);
        Press("PopUpCloseButton");
        RunSeconds(0.5f);
        EXPECT_FALSE(popUp.Showing());
    }
    EXPECT_EQ(Screens().gameState, GameState::GAMEOVER);
}

TEST_F(PanelSceneTest, TheConsentQuestionOpensOverAStoppedClockAndItsAnswerRestartsIt) {
    panels::ConsentPanel& consent = panels::SharedUIManager::ConsentPanel();
    // With the time scale at 0 the panel can reach its shown state only if its animation does not
    // depend on game time.
    engine_.time.timeScale = 0.0f;
    consent.Show(true, nullptr);
    RunSeconds(0.5f);
    EXPECT_EQ(consent.CurrentShowState(), panels::ShowState::Show);
    Press("ConsentYesButton");
    EXPECT_EQ(engine_.time.timeScale, 1.0f);
    EXPECT_TRUE(panels::ConsentPanel::Answered(engine_.settings()));
    RunSeconds(0.5f);
    EXPECT_FALSE(consent.Showing());
}

}  // namespace
}  // namespace game::testing
