#include "game/UIManager.h"

#include "GameFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/AudioManager.h"
#include "game/Timer.h"
#include "monetisation/AdmobBanner.h"
#include "panels/InfoDialog.h"

namespace game::testing {

namespace {

// An advert network whose rewarded video is always ready and pays out as told.
class ReadyAdverts : public monetisation::AdmobBanner {
public:
    bool reward = true;
    int shown = 0;
    bool isloaded() override { return true; }
    // Completes at once, inside the call, so a test can check the result straight after pressing
    // the button. The outcome is whatever the reward flag says.
    void showrewarded(Completed completed) override {
        ++shown;
        Finish(completed, reward);
    }
};

// Keeps the last title and message instead of showing them. The callback is dropped, so nothing
// that waits for the dialog to close will run.
class RecordingDialog : public panels::InfoDialog {
public:
    std::string title;
    std::string message;
    void ShowAsInfo(const std::string& t, const std::string& m, std::function<void()>) override {
        title = t;
        message = m;
    }
};

}  // namespace

class UIManagerTest : public GameFixture {
protected:
    // Ends a game that scored `points`.
    void LoseWith(int points) {
        Press("PlayButton");
        Score().UpdateScore(points);
        Manager().GameOver();
        RunFrames(1);
    }
    std::string Countdown() { return Screens().Watchads_Text->text; }
};

TEST_F(UIManagerTest, LowScoreGoesStraightToTheMenu) {
    // One point short of the 10 that bring up the continue offer.
    LoseWith(9);
    EXPECT_EQ(Screens().gameState, GameState::MENU);
    EXPECT_TRUE(Screens().mainMenuGui->ActiveSelf());
}

TEST_F(UIManagerTest, CountdownRunsTenSecondsThenShowsTheMenu) {
    LoseWith(10);
    ASSERT_EQ(Screens().gameState, GameState::GAMEOVER);
    EXPECT_TRUE(Screens().gameOverGui->ActiveSelf());
    EXPECT_EQ(Countdown(), "10");
    // The ring follows the number: full at 10 and down by a tenth each second, so 0.9 goes with 9.
    EXPECT_FLOAT_EQ(Screens().Watchads->fillAmount, 1.0f);
    RunSeconds(1.0f);
    EXPECT_EQ(Countdown(), "9");
    EXPECT_FLOAT_EQ(Screens().Watchads->fillAmount, 0.9f);
    RunSeconds(9.0f);
    EXPECT_EQ(Countdown(), "0");
    // Reaching 0 does not leave the screen yet; the menu comes one second later, 11 s after the
    // game ended.
    EXPECT_EQ(Screens().gameState, GameState::GAMEOVER);
    RunSeconds(1.0f);
    EXPECT_EQ(Screens().gameState, GameState::MENU);
}

TEST_F(UIManagerTest, CountdownStandsStillWhileTimeIsStopped) {
    LoseWith(12);
    // The countdown runs on game time, so three seconds of frames with a stopped clock take
    // nothing off it.
    engine_.time.timeScale = 0.0f;
    RunSeconds(3.0f);
    EXPECT_EQ(Countdown(), "10");
    engine_.time.timeScale = 1.0f;
    RunSeconds(1.0f);
    EXPECT_EQ(Countdown(), "9");
}

TEST_F(UIManagerTest, PauseFreezesThePieceAndPausingTwiceChangesNothing) {
    Press("PlayButton");
    RunFrames(20);
    // The pause comes in mid-jump, so a piece that was not frozen would visibly move during the
    // second that follows.
    TapEmpty();
    RunFrames(5);
    Press("PauseButton");
    // Taken after the pause button's own click, so any further sound would have to come from the
    // second pause.
    const int clicks = AudioManager::Instance()->efxSource->OneShotCount();
    Screens().ShowPauseMenu();
    EXPECT_EQ(AudioManager::Instance()->efxSource->OneShotCount(), clicks) << "a second pause does nothing";
    EXPECT_EQ(Screens().gameState, GameState::PAUSED);
    const engine::Vec3 at = Manager().player->transform.Position();
    RunSeconds(1.0f);
    EXPECT_EQ(Manager().player->transform.Position(), at);
    EXPECT_TRUE(Screens().pauseGui->ActiveSelf());
    Press("ResumeButton");
    EXPECT_EQ(Screens().gameState, GameState::PLAYING);
    RunFrames(3);
    // Moving again after the resume shows that the jump goes on rather than being lost.
    EXPECT_NE(Manager().player->transform.Position(), at);
}

TEST_F(UIManagerTest, ContinueWithoutAReadyAdvertShowsTheNotReadyMessage) {
    RecordingDialog dialog;
    Screens().popUpPanel = &dialog;
    LoseWith(10);
    Press("ContinueButton");
    EXPECT_EQ(dialog.title, "Advertisement");
    EXPECT_EQ(dialog.message, "Ads Not Ready....Please Try Again Later");
    EXPECT_EQ(Screens().gameState, GameState::GAMEOVER);
    // The dialog is a local of this test while the screens live on until the fixture is torn down,
    // so the pointer must not outlast it.
    Screens().popUpPanel = nullptr;
}

TEST_F(UIManagerTest, RewardedContinueRestoresTheScoreAndStopsTheCountdown) {
    auto* existing = monetisation::AdmobBanner::admob();
    engine_.scene().Destroy(existing->gameObject());
    RunFrames(1);
    auto& ads = engine_.scene().CreateObject("TestAdverts").AddComponent<ReadyAdverts>();
    LoseWith(14);
    Press("ContinueButton");
    EXPECT_EQ(ads.shown, 1);
    EXPECT_EQ(Screens().gameState, GameState::PLAYING);
    // Ending the game set the running score to 0, so the 14 has to be brought back when the reward
    // arrives.
    EXPECT_EQ(Score().currentScore, 14);
    EXPECT_EQ(Score().currentScoreLabel->text, "14");
    RunSeconds(12.0f);  // the stopped countdown never brings the menu back
    EXPECT_NE(Screens().gameState, GameState::MENU);
}

// Covers both ways out of a pause, restart and home. If either kept the old score, the last check
// would read more than 1, for example 6 with the 5 carried over.
TEST_F(UIManagerTest, LeavingAPausedGameStartsTheNextOneFromZero) {
    Press("PlayButton");
    Score().UpdateScore(8);
    Press("PauseButton");
    Press("RestartButton");
    EXPECT_EQ(Score().currentScoreLabel->text, "0");
    Score().UpdateScore(5);
    Press("PauseButton");
    Press("HomeButton");
    Press("PlayButton");
    Score().UpdateScore(1);
    EXPECT_EQ(Score().currentScore, 1);
}

TEST_F(UIManagerTest, EscapePausesAndResumes) {
    Press("PlayButton");
    engine_.input.PushKeyDown("escape");
    RunFrames(1);
    EXPECT_EQ(Screens().gameState, GameState::PAUSED);
    // The second key press arrives while the time scale is 0, so the key must still be read when
    // the game clock is stopped.
    engine_.input.PushKeyDown("escape");
    RunFrames(1);
    EXPECT_EQ(Screens().gameState, GameState::PLAYING);
    EXPECT_EQ(engine_.time.timeScale, 1.0f);
}

TEST_F(UIManagerTest, TimerCountsMinutesAndSeconds) {
    engine::GameObject& clock = engine_.scene().CreateObject("Clock");
    auto& label = clock.AddComponent<engine::Text>();
    auto& timer = clock.AddComponent<Timer>();
    timer.timerText = &label;
    timer.StartTimer();
    EXPECT_EQ(label.text, "00:00");
    // Stops one second short of the minute, so the next second shows the seconds going back to 0
    // as the minute goes up.
    RunSeconds(59.0f);
    EXPECT_EQ(label.text, "00:59");
    RunSeconds(1.0f);
    EXPECT_EQ(label.text, "01:00");
    EXPECT_EQ(timer.Min(), 1);
    EXPECT_EQ(timer.Sec(), 0);
}

}  // namespace game::testing
