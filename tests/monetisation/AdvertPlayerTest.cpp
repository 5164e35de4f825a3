/*
 * Drives the advert player through shows in a headless engine: a show is asked of the house-ad
 * network, frames are run, and then the player, the game clock, the music and the listener's
 * record are read back. Time is counted in frames of 1/60 s, so the 8-second clip lasts 480
 * frames. The test hands neither the player to the network nor the network to the player; they
 * meet in the shared advert screen, which both are given. Close and TapVideo stand in for the
 * user's presses.
 */
#include "monetisation/AdvertPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "monetisation/AdvertFixture.h"

namespace monetisation {
namespace {

// Writes the network's callbacks down as words in one list, so a test checks both which ones came
// and in what order. Placement and error details are dropped.
class Results : public platform::ads::AdListener {
public:
    std::vector<std::string> heard;
    void OnRewardedVideoAdRewarded(const platform::ads::Placement&) override {
        heard.emplace_back("rewarded");
    }
    void OnRewardedVideoAdShowFailed(const platform::ads::AdError&) override { heard.emplace_back("failed"); }
    void OnRewardedVideoAdClicked(const platform::ads::Placement&) override { heard.emplace_back("clicked"); }
    void OnRewardedVideoAdClosed() override { heard.emplace_back("closed"); }
    void OnInterstitialAdClosed() override { heard.emplace_back("interstitial closed"); }
};

// The player in a headless scene with its screen, the music it holds (playing the menu tune) and an
// address opener that only records, over the house-ad network with its adverts loaded.
class AdvertPlayerTest : public testing::AdvertFixture {
protected:
    AdvertPlayerTest() {
        engine::GameObject& root = Create("AdvertScreen");
        auto& sound = Create("Music").AddComponent<engine::AudioSource>();
        sound.loop = true;
        sound.clip = engine_.audio().LoadClip("menu_music");
        sound.Play();
        music = &sound;
        // The fields are wired after AddComponent, so the player has to read them later than its
        // own creation. Its object is made apart from the screen object, and hiding the screen
        // therefore does not switch the player off.
        player = &Create("AdvertPlayer").AddComponent<AdvertPlayer>();
        player->screen = &root;
        player->video = &Create("AdVideo", &root).AddComponent<engine::Image>();
        player->rewardLabel = &Create("AdReward", &root).AddComponent<engine::Text>();
        player->closeButton = &Create("AdCloseButton", &root);
        player->music = music;
        player->urlOpener = &opener;
        player->adScreen = adScreen;
        // The listener is registered before Init so that an early callback is not missed. Only the
        // interstitial is loaded by an explicit call; the rewarded video is expected to be
        // available after Init alone. The half second, 30 frames, gives the loads time to finish.
        network->SetListener(&results);
        network->Init("key");
        network->LoadInterstitial();
        RunSeconds(0.5);
    }
    bool Shown(const engine::GameObject* object) const { return object->ActiveSelf(); }

    engine::AudioSource* music = nullptr;
    AdvertPlayer* player = nullptr;
    engine::testing::RecordingUrlOpener opener;
    Results results;
};

TEST_F(AdvertPlayerTest, ARewardedVideoStopsTheGameCountsDownAndClosesOnlyAtItsEnd) {
    ASSERT_TRUE(network->IsRewardedVideoAvailable());
    EXPECT_FALSE(Shown(player->screen));
    network->ShowRewardedVideo("Coins");
    EXPECT_TRUE(player->Playing());
    EXPECT_TRUE(Shown(player->screen));
    EXPECT_EQ(engine_.time.timeScale, 0.0f);
    EXPECT_TRUE(music->IsPaused()) << "the music holds where it is";
    EXPECT_FALSE(music->mute);
    // The first picture and the sound need frames to arrive, while the clock and the music must
    // already have stopped inside the show call.
    RunFrames(2);
    ASSERT_TRUE(player->video->sprite) << "the clip's pictures show";
    EXPECT_EQ(player->video->sprite->rect.width, 360);
    EXPECT_TRUE(player->SoundPlaying()) << "the sound starts with the first picture";
    EXPECT_EQ(player->rewardLabel->text, "Reward in 8");

    // The clip moves on although timeScale is 0. After 182 frames it stands near 3.02 s, which
    // leaves 4.98 s, shown as 5.
    RunSeconds(3.0);
    EXPECT_EQ(player->rewardLabel->text, "Reward in 5");
    EXPECT_FALSE(Shown(player->closeButton));
    // Called directly, past the hidden button, so the refusal has to come from the player itself.
    player->Close();
    EXPECT_TRUE(player->Playing()) << "a rewarded video cannot be closed before its end";

    // Now 482 frames have run, just over the clip's 480, so the end is reached and the button
    // takes the label's place.
    RunSeconds(5.0);
    EXPECT_TRUE(Shown(player->closeButton));
    EXPECT_FALSE(Shown(&player->rewardLabel->gameObject()));
    player->Close();
    EXPECT_FALSE(player->Playing());
    EXPECT_FALSE(player->SoundPlaying());
    EXPECT_FALSE(Shown(player->screen));
    EXPECT_EQ(engine_.time.timeScale, 1.0f) << "the game clock is given back";
    EXPECT_FALSE(music->IsPaused());
    EXPECT_TRUE(music->IsPlaying());
    // The Play in the fixture's constructor is the one counted start; going on through a second
    // Play would make it 2.
    EXPECT_EQ(music->PlayCount(), 1) << "the tune goes on from where it was, not from its start";
    RunFrames(2);
    EXPECT_EQ(results.heard, (std::vector<std::string>{"rewarded", "closed"}));
}

TEST_F(AdvertPlayerTest, AnInterstitialMayBeClosedFromItsSkipOffset) {
    ASSERT_TRUE(network->IsInterstitialReady());
    network->ShowInterstitial("DefaultInterstitial");
    // 90 frames stop short of the 2-second skip offset; the 60 further down take the clip to 2.5
    // s.
    RunSeconds(1.5);
    EXPECT_FALSE(Shown(player->closeButton));
    EXPECT_FALSE(Shown(&player->rewardLabel->gameObject())) << "no countdown: there is no reward";
    RunSeconds(1.0);
    EXPECT_TRUE(Shown(player->closeButton));
    player->Close();
    EXPECT_FALSE(player->Playing());
    RunFrames(2);
    EXPECT_EQ(results.heard, std::vector<std::string>{"interstitial closed"});
}

// The closed advert's clip winds down on its own; the next advert shows its own pictures from the start.
TEST_F(AdvertPlayerTest, TheNextAdvertPlaysItsOwnClipAfterOneWasClosed) {
    network->ShowInterstitial("DefaultInterstitial");
    RunSeconds(2.5);
    player->Close();
    ASSERT_FALSE(player->Playing());
    // The picture is dropped at once on closing, so a sprite seen later can only come from the
    // next clip.
    EXPECT_FALSE(player->video->sprite);
    RunFrames(2);
    ASSERT_TRUE(network->IsRewardedVideoAvailable());
    network->ShowRewardedVideo("Coins");
    RunFrames(2);
    ASSERT_TRUE(player->video->sprite) << "the second clip's pictures show";
    EXPECT_EQ(player->video->sprite->rect.width, 360);
    EXPECT_TRUE(player->SoundPlaying());
    EXPECT_EQ(player->rewardLabel->text, "Reward in 8");
    RunSeconds(1.0);
    // The first picture stands at 0, so 62 frames give 61/60 s. The tolerance of 0.02 is a little
    // over one frame.
    EXPECT_NEAR(player->Position(), 1.0 + 1.0 / 60.0, 0.02);
}

TEST_F(AdvertPlayerTest, ATapOnTheVideoOpensTheClickThroughAndPausesTheClip) {
    network->ShowRewardedVideo("Coins");
    RunSeconds(2.0);
    player->TapVideo();
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://store.example/first"});
    EXPECT_TRUE(player->Paused());
    EXPECT_TRUE(player->SoundPaused()) << "the sound holds with the picture";
    const double at = player->Position();
    RunSeconds(3.0);
    // The exact comparison of doubles holds because a paused clip does not move at all during the
    // 180 frames.
    EXPECT_EQ(player->Position(), at) << "paused";
    player->TapVideo();
    EXPECT_FALSE(player->Paused());
    EXPECT_FALSE(player->SoundPaused());
    EXPECT_TRUE(player->SoundPlaying());
    RunSeconds(1.0);
    EXPECT_GT(player->Position(), at);
    EXPECT_EQ(opener.opened.size(), 1u) << "a tap that resumes opens nothing";
    RunFrames(2);
    // About 3 of the 8 seconds have played, so neither a reward nor a close is due yet.
    EXPECT_EQ(results.heard, std::vector<std::string>{"clicked"});
}

TEST_F(AdvertPlayerTest, AClipThatCannotBePlayedFailsTheShowAndGivesTheGameBack) {
    // Overwritten after the constructor has loaded the adverts, so the advert still counts as
    // loaded and only the show meets the bad bytes.
    platform::ads::testing::WriteFile(dir.Path() / "assets" / "ads" / "clip.mp4", "not a video");
    network->ShowRewardedVideo("Coins");
    RunFrames(3);
    EXPECT_FALSE(player->Playing());
    EXPECT_FALSE(Shown(player->screen));
    EXPECT_EQ(engine_.time.timeScale, 1.0f);
    EXPECT_FALSE(music->IsPaused());
    EXPECT_TRUE(music->IsPlaying());
    // A failed show reports the failure alone, with no close after it.
    EXPECT_EQ(results.heard, std::vector<std::string>{"failed"});
}

TEST_F(AdvertPlayerTest, AnotherAdvertIsRefusedWhileOneIsPlaying) {
    network->ShowRewardedVideo("Coins");
    // No frame runs between the two calls, so the refusal cannot depend on the first clip having
    // shown a picture.
    network->ShowInterstitial("DefaultInterstitial");
    EXPECT_TRUE(network->IsInterstitialReady()) << "the refused interstitial stays loaded";
}

}  // namespace
}  // namespace monetisation
