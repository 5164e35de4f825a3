/*
 * Plays the whole game on a headless engine to check when adverts appear, when they can be closed
 * and what they give back. The constructor runs frames until loading is over, which leaves an
 * interstitial on screen; a test that wants to play closes it, presses Play and closes the next
 * one. Tests tap objects by name, set the score and the game over directly, and move time on
 * themselves frame by frame. Results are read from the scene and from the game's singletons.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/PointerTaps.h"
#include "economy/AssetsManager.h"
#include "economy/GlobalValues.h"
#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "identity/PlayFabAuthentication.h"
#include "platform/TempDir.h"

namespace app {
namespace {

// The whole game with the house adverts shipped in assets/ads, on a headless engine, started up.
class AdvertSceneTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    AdvertSceneTest() : engine_(Options(data_.Path().string())) {
        // Stored before the scene is built, so whatever reads the setting at startup already finds
        // 1.
        engine_.settings().SetInt("ConsentActive", 1);
        BuildGameScene(engine_, GameConfig{}, false);
        const auto* auth = identity::PlayFabAuthentication::playfabauth();
        // Loading also depends on work handed to the main thread, which frames alone do not hurry.
        // After frame 240, four seconds of game time, each pass therefore waits up to 5 ms of real
        // time for it. The limit of 3000 frames, 50 game seconds, ends a startup that never
        // finishes.
        for (int frame = 0; frame < 3000 && (Up("LoadingScreen") ||
                                             !economy::AssetsManager::assetsManager()->inventoryloaded);
             ++frame) {
            engine_.Frame(kFrame, false);
            if (frame > 240) engine_.mainThread.WaitForWork(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(auth->loadingScreen->ActiveInHierarchy());
        RunFrames(3);
    }
    static engine::EngineOptions Options(const std::string& dataDir) {
        engine::EngineOptions options;
        options.headless = true;
        options.width = 180;
        options.height = 320;
        options.dataDir = dataDir;
        options.seed = 7;
        return options;
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) engine_.Frame(kFrame, false);
    }
    // The factor 60 has to match kFrame: 5.5 seconds are 330 frames. Rounding keeps a product just
    // under a whole number, as floats can give, from losing a frame.
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(std::lround(seconds * 60.0f))); }
    void Press(const std::string& name) {
        // A failed assertion returns from Press only, and the calling test goes on. The two frames
        // after a tap let the game act on it before the caller looks.
        ASSERT_TRUE(TapObject(engine_, name)) << "no active object named " << name;
        RunFrames(2);
    }
    bool Up(const std::string& name) { return engine_.scene().Find(name) != nullptr; }
    // Closes the interstitial on screen once its skip offset (five seconds) has passed.
    void SkipInterstitial() {
        ASSERT_TRUE(Up("AdvertScreen"));
        RunSeconds(5.5f);
        Press("AdCloseButton");
        ASSERT_FALSE(Up("AdvertScreen"));
    }
    game::UIManager& Screens() { return *game::GameManager::Instance()->uIManager; }

    // Declared before engine_, because the engine's options need the folder's path and the engine
    // must be gone before the folder is.
    platform::testing::TempDir data_;
    engine::Engine engine_;
};

TEST_F(AdvertSceneTest, AnInterstitialCoversTheLoadedGameAndStopsItsClockUntilItsSkipOffset) {
    ASSERT_TRUE(Up("AdvertScreen")) << "the end of loading shows an interstitial";
    EXPECT_EQ(engine_.time.timeScale, 0.0f);
    EXPECT_FALSE(Up("AdReward")) << "an interstitial pays nothing";
    // With the few frames already run this stays under the five-second offset, and the further
    // second below goes past it. The advert has to count on while timeScale is 0.
    RunSeconds(4.5f);
    EXPECT_FALSE(Up("AdCloseButton"));
    EXPECT_EQ(Screens().gameState, game::GameState::MENU);
    RunSeconds(1.0f);
    Press("AdCloseButton");
    EXPECT_FALSE(Up("AdvertScreen"));
    EXPECT_EQ(engine_.time.timeScale, 1.0f);
    Press("PlayButton");
    EXPECT_EQ(Screens().gameState, game::GameState::PLAYING);
    EXPECT_TRUE(Up("AdvertScreen")) << "each press of Play shows the next interstitial";
}

TEST_F(AdvertSceneTest, ALostGameWatchesARewardedAdvertAndContinuesFromItsScore) {
    SkipInterstitial();
    Press("PlayButton");
    SkipInterstitial();
    game::ScoreManager::Instance()->UpdateScore(14);
    game::GameManager::Instance()->GameOver();
    RunFrames(2);
    ASSERT_EQ(Screens().gameState, game::GameState::GAMEOVER);
    RunSeconds(1.0f);  // the game-over card has popped in
    Press("ContinueButton");
    ASSERT_TRUE(Up("AdvertScreen"));
    ASSERT_TRUE(Up("AdReward"));
    const auto* reward = engine_.scene().Find("AdReward")->GetComponent<engine::Text>();
    // The label shows the seconds left, rounded up: just after the press nearly 8 remain, and 5.2
    // seconds later about 2.8, shown as 3.
    EXPECT_EQ(reward->text, "Reward in 8");
    RunSeconds(5.2f);
    EXPECT_EQ(reward->text, "Reward in 3");
    EXPECT_FALSE(Up("AdCloseButton")) << "a rewarded advert closes only at its end";
    // Together with the 5.2 seconds above this makes 8.7, past the end of the eight-second advert.
    RunSeconds(3.5f);
    Press("AdCloseButton");
    RunFrames(2);
    EXPECT_EQ(Screens().gameState, game::GameState::PLAYING);
    EXPECT_EQ(game::ScoreManager::Instance()->currentScore, 14) << "the lost score is back";
}

TEST_F(AdvertSceneTest, ACoinAdvertPaysTheAdvertRewardOnce) {
    SkipInterstitial();
    Press("PlayButton");
    SkipInterstitial();
    game::ScoreManager::Instance()->UpdateScore(12);
    game::GameManager::Instance()->GameOver();
    RunFrames(2);
    // Read after the game over and before the press, so the comparison at the end covers only what
    // the advert pays.
    const std::string before = economy::GlobalValues::Instance()->totalCoin;
    RunSeconds(1.0f);  // the game-over card has popped in
    Press("CoinsButton");
    ASSERT_TRUE(Up("AdvertScreen"));
    RunSeconds(8.5f);
    Press("AdCloseButton");
    // The payment may arrive some frames after the advert closes, so the loop goes on until the
    // total changes, for at most 600 frames, with a short real wait in each for work on the main
    // thread.
    for (int frame = 0; frame < 600 && economy::GlobalValues::Instance()->totalCoin == before; ++frame) {
        RunFrames(1);
        engine_.mainThread.WaitForWork(std::chrono::milliseconds(2));
    }
    // Time for a second payment to show up. From 100 coins with a reward of 50, for example, the
    // total must still be 150 and not 200.
    RunSeconds(2.0f);
    EXPECT_EQ(std::stoi(economy::GlobalValues::Instance()->totalCoin),
              std::stoi(before) + economy::GlobalValues::Instance()->adsreward);
}

}  // namespace
}  // namespace app
