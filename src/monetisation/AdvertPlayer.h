#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "platform/ads/AdScreen.h"
#include "platform/ads/AdShowing.h"

namespace engine {
class AudioSource;
class GameObject;
class Image;
class Text;
class UrlOpener;
class VideoStream;
struct Sprite;
}  // namespace engine

namespace monetisation {

// Plays the ad network's adverts full screen: attached to the advert screen, it takes each showing,
// stops the game clock and silences the music, plays the clip on real time (the virtual clock when
// headless) and reports to the showing what the viewer saw. A rewarded video counts down "Reward in N"
// and offers its close control at its end; an interstitial offers it from its skip offset on. A tap on
// the video opens the click-through address and pauses the clip; the next tap goes on playing. The clock
// and the music are given back when the advert closes or fails.
class AdvertPlayer : public engine::Cloneable<AdvertPlayer, engine::Behaviour> {
public:
    static constexpr const char* kRewardIn = "Reward in ";

    // Set by the scene. `screen` covers everything and is shown only while an advert plays; `video`, a
    // child of it, from the clip's first picture on.
    engine::GameObject* screen = nullptr;
    engine::Image* video = nullptr;
    engine::Text* rewardLabel = nullptr;
    engine::GameObject* closeButton = nullptr;
    engine::AudioSource* music = nullptr;
    engine::UrlOpener* urlOpener = nullptr;
    std::shared_ptr<platform::ads::AdScreen> adScreen;

    AdvertPlayer() = default;
    AdvertPlayer(const AdvertPlayer& other);
    ~AdvertPlayer() override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool Playing() const { return showing_ != nullptr; }
    bool Paused() const { return paused_; }
    // Seconds of the advert played so far.
    double Position() const { return clock_; }

    // The close control: ends the advert when it may be closed.
    void Close();
    // A tap on the video.
    void TapVideo();

private:
    bool Play(std::shared_ptr<platform::ads::AdShowing> showing);
    void Fail(platform::ads::VastErrorCode code, const std::string& why);
    // Hides the screen and gives back the clock and the music.
    void Finish();
    void ShowControls();

    std::shared_ptr<platform::ads::AdShowing> showing_;
    std::shared_ptr<engine::VideoStream> stream_;
    std::shared_ptr<engine::Sprite> texture_;
    double clock_ = 0.0;
    bool firstShown_ = false;
    bool paused_ = false;
    float savedTimeScale_ = 1.0f;
    bool savedMute_ = false;
};

}  // namespace monetisation
