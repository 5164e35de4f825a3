/*
 * Plays a video advert over the halted game. Play reads the clip, starts picture and sound
 * decoding side by side and stops game time and music; Update then moves the advert's own clock,
 * shows the frames due and reports progress to the showing. The sound is decoded on a worker
 * thread and comes back through the main thread's queue, tagged with the advert's serial number so
 * that a late track is dropped. Close, Fail and OnDestroy all go through Finish, which puts the
 * game back as it was.
 */
#include "monetisation/AdvertPlayer.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/ClipSound.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoStream.h"

namespace monetisation {

using platform::ads::AdFormat;
using platform::ads::AdShowing;
using platform::ads::VastErrorCode;

// Takes the scene references only: the advert being played, its stream and its worker thread stay
// with the original.
AdvertPlayer::AdvertPlayer(const AdvertPlayer& other)
    : Cloneable(other),
      screen(other.screen),
      video(other.video),
      rewardLabel(other.rewardLabel),
      closeButton(other.closeButton),
      music(other.music),
      urlOpener(other.urlOpener),
      adScreen(other.adScreen) {}

AdvertPlayer::~AdvertPlayer() {
    // Destroying a std::thread that is still joinable ends the program. The join can wait for the
    // rest of a decode.
    if (soundWorker_.joinable()) soundWorker_.join();
}

void AdvertPlayer::Start() {
    if (screen) screen->SetActive(false);
    if (adScreen)
        adScreen->SetPlayer([this](std::shared_ptr<AdShowing> showing) { return Play(std::move(showing)); });
}

void AdvertPlayer::OnDestroy() {
    // Time scale and music belong to the game and outlast this object, so they are put back even
    // when the advert is cut off.
    if (showing_) Finish();
    // The function handed over in Start holds `this`, so it must not stay behind.
    if (adScreen) adScreen->SetPlayer(nullptr);
}

bool AdvertPlayer::Play(std::shared_ptr<AdShowing> showing) {
    // False leaves the showing untouched for the caller. The unreadable file below returns true
    // instead, because the showing was accepted and has been told of its failure.
    if (showing_ || !screen || !video) return false;
    std::ifstream file(showing->Creative().mediaFile, std::ios::binary);
    std::vector<std::uint8_t> clip{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (clip.empty()) {
        showing->Failed(VastErrorCode::FileNotFound, "cannot read " + showing->Creative().mediaFile.string());
        return true;
    }
    showing_ = std::move(showing);
    // Raised before LoadSound, which hands this number to its worker.
    ++showingSerial_;
    // Gets its own copy of the clip, so it has to come before the stream takes the bytes by move.
    LoadSound(clip);
    stoppedStream_.reset();
    stream_ = std::make_shared<engine::VideoStream>(std::move(clip), false, &engine().mainThread);
    clock_ = 0.0;
    firstShown_ = false;
    paused_ = false;
    savedTimeScale_ = engine().time.timeScale;
    // Update counts unscaled time, so the advert runs on while the game stands still.
    engine().time.timeScale = 0.0f;
    // Paused, not muted: the tune goes on from the same bar afterwards instead of having played on
    // unheard under the advert.
    pausedMusic_ = music && music->IsPlaying() && !music->IsPaused();
    // Only music that was really playing is paused and later resumed; a tune the game had paused
    // itself stays paused.
    if (pausedMusic_) music->Pause();
    // The picture shows from the clip's first frame on; until then the screen is black.
    video->gameObject().SetActive(false);
    screen->SetActive(true);
    ShowControls();
    return true;
}

void AdvertPlayer::Update() {
    if (!showing_) return;
    if (auto error = stream_->Error()) {
        Fail(VastErrorCode::MediaUnplayable, *error);
        return;
    }
    // Finish clears the sprite but keeps texture_, so each advert passes here until its size is
    // known and its sprite is set.
    if (!texture_ || !video->sprite) {
        const auto size = stream_->Size();
        if (!size) return;
        // The last advert's texture is filled afresh before it shows, so one of the same size is used
        // again: making one costs the frame of the first picture a good part of a millisecond.
        const bool fits = texture_ && !texture_->fallback && texture_->rect.width == size->first &&
                          texture_->rect.height == size->second;
        if (!fits) texture_ = engine().render().CreateStreamingSprite("advert", size->first, size->second);
        if (!texture_) {
            Fail(VastErrorCode::MediaUnplayable, "cannot make a texture for the advert");
            return;
        }
        video->sprite = texture_;
    }
    // The clock waits for the first picture, so slow decoding takes no time off the advert, and it
    // stands still while paused.
    if (firstShown_ && !paused_) clock_ += engine().time.unscaledDeltaTime;
    if (auto frame = stream_->TakeDue(clock_)) {
        // The last argument is the row length in bytes, four per pixel: a picture 640 wide has
        // rows of 2560.
        engine().render().UpdateStreamingSprite(*texture_, frame->rgba.data(), texture_->rect.width * 4);
        if (!firstShown_) {
            firstShown_ = true;
            video->gameObject().SetActive(true);
            // Does nothing if the track is not decoded yet; the worker's reply then starts it, as
            // firstShown_ is already set.
            StartSound();
            showing_->FirstFrameShown();
        }
    }
    if (!firstShown_) return;
    // The advert lasts as long as its document says, on the frame clock, so a headless run repeats.
    const double length = showing_->Creative().durationSeconds;
    if (clock_ >= length) {
        // Held at the end so that the countdown stops at 0. Until the advert is closed this branch
        // is taken on every update, and Ended() is called each time.
        clock_ = length;
        showing_->Ended();
    } else {
        showing_->Reached(clock_);
    }
    ShowControls();
}

// Needs showing_ to be set. Play calls it before the first picture, which hides a close button
// left visible by the last advert.
void AdvertPlayer::ShowControls() {
    const bool closable = firstShown_ && showing_->Closable(clock_);
    if (closeButton) closeButton->SetActive(closable);
    if (!rewardLabel) return;
    const bool counting = showing_->Format() == AdFormat::RewardedVideo && !showing_->Completed();
    rewardLabel->gameObject().SetActive(counting);
    const double left = std::max(0.0, showing_->Creative().durationSeconds - clock_);
    // Rounded up, so 0 appears only at the very end: 15 seconds at clock 0.8 leaves 14.2 and shows
    // 15, and the last 0.3 shows 1.
    rewardLabel->text = kRewardIn + std::to_string(static_cast<int>(std::ceil(left)));
}

void AdvertPlayer::Close() {
    if (!showing_ || !firstShown_ || !showing_->Closable(clock_)) return;
    // Finish empties showing_, so a copy is kept for the report. Reporting last means that whoever
    // hears Closed() finds the game restored and this player free for another advert.
    const auto showing = showing_;
    Finish();
    showing->Closed();
}

void AdvertPlayer::TapVideo() {
    if (!showing_ || !firstShown_) return;
    engine::AudioDevice& device = engine().audio();
    // Taps alternate: one pauses the advert and opens its address, the next only resumes. The
    // clock stops in between, so time spent away does not count as watched.
    if (paused_) {
        paused_ = false;
        device.Resume(voice_);
        return;
    }
    paused_ = true;
    device.Pause(voice_);
    showing_->Clicked();
    const std::string& address = showing_->Creative().clickThrough;
    if (!address.empty() && urlOpener) urlOpener->OpenURL(address);
}

// For adverts already under way, in the same order as Close; Play reports an unreadable file
// directly, as nothing has been started by then.
void AdvertPlayer::Fail(VastErrorCode code, const std::string& why) {
    engine::LogWarning("advert: " + why);
    const auto showing = showing_;
    Finish();
    showing->Failed(code, why);
}

// Undoes what Play set up and reports nothing itself. The saved time scale is only valid after a
// Play, so callers make sure an advert is showing.
void AdvertPlayer::Finish() {
    StopSound();
    showing_.reset();
    if (stream_) stream_->Stop();
    stoppedStream_ = std::move(stream_);
    if (video) video->sprite.reset();
    engine().time.timeScale = savedTimeScale_;
    if (pausedMusic_ && music) music->UnPause();
    pausedMusic_ = false;
    if (screen) screen->SetActive(false);
}

bool AdvertPlayer::SoundPlaying() const { return engine().audio().IsPlaying(voice_); }

bool AdvertPlayer::SoundPaused() const { return engine().audio().IsPaused(voice_); }

void AdvertPlayer::LoadSound(std::vector<std::uint8_t> clip) {
    int rate = 0;
    int channels = 0;
    // Without an audio output the advert simply plays silent.
    if (!engine().audio().OutputFormat(rate, channels)) return;
    // Assigning to a thread that is still joinable would end the program, so the last advert's
    // worker is waited for.
    if (soundWorker_.joinable()) soundWorker_.join();
    engine::MainThreadQueue& queue = engine().mainThread;
    // Expected work: a headless run has the track on the same frame however long decoding takes.
    queue.Expect();
    soundWorker_ = std::thread([this, &queue, clip = std::move(clip), rate, channels, serial = showingSerial_,
                                alive = std::weak_ptr<bool>(alive_)]() mutable {
        std::vector<std::int16_t> samples;
        try {
            samples = engine::ClipSound::Decode(std::move(clip), rate, channels).samples;
        } catch (const engine::VideoError& error) {
            // No sound does not fail the advert: the samples stay empty, StartSound skips them,
            // and the post below still answers the Expect() above.
            engine::LogWarning(std::string("advert: no sound: ") + error.what());
        }
        queue.PostExpected([this, samples = std::move(samples), rate, channels, serial, alive]() mutable {
            // The alive test must come first, since the rest reads members. The serial catches a
            // track of advert 1 that is still queued when advert 2 has begun.
            if (alive.expired() || serial != showingSerial_ || !showing_) return;
            samples_ = std::move(samples);
            soundRate_ = rate;
            soundChannels_ = channels;
            if (firstShown_) StartSound();
        });
    });
}

void AdvertPlayer::StartSound() {
    if (samples_.empty() || sound_) return;
    // A track that came in after the first picture starts where the picture is.
    const auto skip =
        static_cast<std::size_t>(clock_ * soundRate_) * static_cast<std::size_t>(soundChannels_);
    // A track shorter than the time already shown has nothing left to play. The skip is cut to
    // whole frames before the channels are multiplied in, so the channels keep their order: 0.5
    // seconds at 48000 Hz in stereo is 24000 frames, or 48000 samples.
    if (skip >= samples_.size()) return;
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(skip));
    engine::AudioDevice& device = engine().audio();
    sound_ = device.ClipFromSamples("advert", samples_);
    samples_.clear();
    soundChannel_ = device.AcquireChannel();
    voice_ = device.Play(*sound_, soundChannel_, false, 1.0f);
    // The player may have paused the picture before the track arrived.
    if (paused_) device.Pause(voice_);
}

// Also runs when no sound was started; a channel of -1 means none is held.
void AdvertPlayer::StopSound() {
    engine::AudioDevice& device = engine().audio();
    device.Halt(voice_);
    voice_ = {};
    if (soundChannel_ >= 0) device.ReleaseChannel(soundChannel_);
    soundChannel_ = -1;
    sound_.reset();
    // Samples that never got to play must go, or the next advert's first picture could start them.
    samples_.clear();
}

}  // namespace monetisation
