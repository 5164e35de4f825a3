#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Behaviour.h"
#include "platform/ads/AdScreen.h"
#include "platform/ads/AdShowing.h"

namespace engine {
class AudioClip;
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
// stops the game clock and pauses the music, plays the clip on real time (the virtual clock when
// headless) with its sound track (decoded on a worker, started with the first picture and kept in step
// with it) and reports to the showing what the viewer saw. A rewarded video counts down "Reward in N"
// and offers its close control at its end; an interstitial offers it from its skip offset on. A tap on
// the video opens the click-through address and pauses the clip; the next tap goes on playing. The clock
// and the music are given back when the advert closes or fails, the music going on from where it was.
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
    bool SoundPlaying() const;
    bool SoundPaused() const;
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
    // Decodes the clip's sound track on a worker; it starts when it is in and the picture shows.
    void LoadSound(std::vector<std::uint8_t> clip);
    void StartSound();
    void StopSound();

    std::shared_ptr<platform::ads::AdShowing> showing_;
    std::shared_ptr<engine::VideoStream> stream_;
    // The last advert's stream, stopped and winding down on its own thread; let go when the next advert
    // starts, when that thread has long ended, so no frame waits for it.
    std::shared_ptr<engine::VideoStream> stoppedStream_;
    // Kept when an advert ends, for the next one of the same size.
    std::shared_ptr<engine::Sprite> texture_;
    double clock_ = 0.0;
    bool firstShown_ = false;
    bool paused_ = false;
    float savedTimeScale_ = 1.0f;
    bool pausedMusic_ = false;

    std::thread soundWorker_;
    std::vector<std::int16_t> samples_;
    int soundRate_ = 0;
    int soundChannels_ = 0;
    std::shared_ptr<engine::AudioClip> sound_;
    int soundChannel_ = -1;
    engine::AudioDevice::Voice voice_;
    // Which showing a decoded track belongs to, and whether the player is still there for it.
    std::uint64_t showingSerial_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace monetisation
