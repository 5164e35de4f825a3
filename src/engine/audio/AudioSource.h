#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioClip;

// A sound emitter on an object. Its own clip (`clip`, started by Play) sounds on a channel of its own,
// so one source can carry the music; one-shots go to the shared pool and overlap each other and the
// own clip. Changes to `volume` and `mute` reach the sounds still playing at the end of the frame. The
// source stops its own clip when its object is deactivated or destroyed.
//
// A silent clip (its file was missing) plays nothing; a looping one still counts as playing until
// Stop, so game code that asks "is the music on?" sees the same answers with or without sound.
class AudioSource : public Cloneable<AudioSource, Behaviour> {
public:
    AudioSource() = default;
    // A copy takes the settings, not the sounds playing.
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;

    // Starts `clip` from its beginning, cutting what the own channel was playing.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Holds the own clip where it is, still counted as playing; UnPause lets it go on from that place.
    // Play and Stop end a pause.
    void Pause();
    void UnPause();
    bool IsPaused() const { return paused_; }
    // Plays `oneShot` once on top of everything else; `volumeScale` multiplies `volume`.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);

    // What this source was asked to play, for checking the game's sound rules.
    int PlayCount() const { return playCount_; }
    int OneShotCount() const { return oneShotCount_; }
    const AudioClip* LastOneShot() const { return lastOneShot_.get(); }
    // One-shots of this source still sounding.
    int PlayingOneShots() const;

    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Shot {
        AudioDevice::Voice voice;
        std::shared_ptr<AudioClip> clip;  // kept alive while it may sound
        float volumeScale;
    };

    AudioDevice* Device();
    float EffectiveVolume() const { return mute ? 0.0f : volume; }
    void ReleaseChannel();

    AudioDevice* device_ = nullptr;  // set with the first sound; the device outlives every scene object
    int channel_ = -1;               // this source's reserved channel, -1 before the first Play
    AudioDevice::Voice voice_;       // the own clip's start (on the reserved channel, or a pool one)
    std::shared_ptr<AudioClip> playing_;
    bool playingLoop_ = false;
    bool paused_ = false;
    std::vector<Shot> shots_;
    // The volume every sound of this source was last given: LateUpdate tells the mixer only of a change,
    // or after a sound started (at the volume of its moment, which may have been another one).
    float appliedVolume_ = kNoVolume;
    static constexpr float kNoVolume = -1.0f;
    int playCount_ = 0;
    int oneShotCount_ = 0;
    std::shared_ptr<AudioClip> lastOneShot_;
};

}  // namespace engine
