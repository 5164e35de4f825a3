/*
 * Plays an object's own clip on a channel reserved at the first Play, and its one-shots on the
 * device's shared pool. It keeps the voice of each start, and LateUpdate passes volume changes on
 * to all of them. Stop ends only the own clip; one-shots play out.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// The device and channel keep their defaults, so a copy asks for its own channel when it first
// plays.
AudioSource::AudioSource(const AudioSource& other)
    : Cloneable(other), clip(other.clip), loop(other.loop), volume(other.volume), mute(other.mute) {}

// After OnDestroy the channel is already -1, and this does nothing.
AudioSource::~AudioSource() { ReleaseChannel(); }

AudioDevice* AudioSource::Device() {
    if (!device_) device_ = &engine().audio();
    return device_;
}

void AudioSource::Play() {
    // Runs before the clip is checked, so Play without a clip still ends the previous sound.
    Stop();
    if (!clip) {
        LogWarning("AudioSource on '" + gameObject().name + "': Play without a clip");
        return;
    }
    AudioDevice* device = Device();
    // The channel is kept between plays. While none was free it stays -1, and each Play asks
    // again.
    if (channel_ < 0) channel_ = device->AcquireChannel();
    ++playCount_;
    appliedVolume_ = kNoVolume;
    playing_ = clip;
    // Remembered at the start, so changing `loop` later does not alter what IsPlaying answers for
    // this sound.
    playingLoop_ = loop;
    voice_ = device->Play(*clip, channel_, loop, EffectiveVolume());
}

void AudioSource::Stop() {
    if (device_) device_->Halt(voice_);
    playing_.reset();
    voice_ = {};
    paused_ = false;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (device_) device_->Pause(voice_);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (device_) device_->Resume(voice_);
}

bool AudioSource::IsPlaying() const {
    if (!playing_) return false;
    // With nothing to hear, a looping clip counts as playing until Stop, and any other as finished
    // at once.
    if (playing_->IsSilent() || !device_ || device_->IsSilent()) return playingLoop_;
    return device_->IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        LogWarning("AudioSource on '" + gameObject().name + "': PlayOneShot without a clip");
        return;
    }
    ++oneShotCount_;
    appliedVolume_ = kNoVolume;
    lastOneShot_ = oneShot;
    AudioDevice* device = Device();
    // Dropping finished shots here keeps the list short and lets go of their clips.
    std::erase_if(shots_, [device](const Shot& s) { return !device->IsPlaying(s.voice); });
    const AudioDevice::Voice voice = device->PlayOneShot(*oneShot, EffectiveVolume() * volumeScale);
    if (device->IsPlaying(voice)) shots_.push_back(Shot{voice, oneShot, volumeScale});
}

int AudioSource::PlayingOneShots() const {
    if (!device_) return 0;
    return static_cast<int>(std::count_if(shots_.begin(), shots_.end(),
                                          [this](const Shot& s) { return device_->IsPlaying(s.voice); }));
}

void AudioSource::LateUpdate() {
    if (!device_ || EffectiveVolume() == appliedVolume_) return;
    appliedVolume_ = EffectiveVolume();
    device_->SetVolume(voice_, EffectiveVolume());
    // Each shot keeps its own proportion: volume 0.5 with scale 0.8 gives 0.4.
    for (const Shot& s : shots_) device_->SetVolume(s.voice, EffectiveVolume() * s.volumeScale);
}

// The channel stays reserved for the next Play; only destruction gives it back.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    Stop();
    ReleaseChannel();
}

void AudioSource::ReleaseChannel() {
    if (device_ && channel_ >= 0) device_->ReleaseChannel(channel_);
    channel_ = -1;
}

}  // namespace engine
