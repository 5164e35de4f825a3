#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/ChunkDecoder.h"

namespace engine {

struct EngineOptions;
struct MixerLibrary;
class AudioClip;

// The sound output: SDL2_mixer on the default device, or on SDL's dummy driver when headless (the mixer
// then runs as usual, without a speaker). Channels come in two kinds: a few reserved ones, each given to
// one source for its own clip (music), and a pool for overlapping one-shots, where the oldest sound
// gives way when all are busy. Without any device the game runs silent: one log line, then every call
// still works and plays nothing.
//
// The mixer opens after the first frame (Open, which the engine calls as its second frame begins): its
// library and the device's start cost milliseconds the first picture need not wait for. Until then clips
// load as usual, and a start on a reserved channel or of a stream waits and sounds when the mixer opens,
// answering as playing meanwhile; anything else that needs the mixer opens it at once.
//
// Clips load from <assets>/sounds/<name>.wav or .ogg and are cached by name; a missing or broken file is
// logged once and gives a silent clip of that name. LoadClip decodes the whole sound, on the decoder's
// thread, and the clip waits for it when it is first played or asked about; LoadStream keeps the file
// open and decodes it while it plays, for music, so a long loop costs neither start-up time nor memory.
// The mixer has one stream: a streamed clip played on any channel takes it over, and the clip it
// replaces stops.
class AudioDevice {
public:
    static constexpr int kSourceChannels = 8;
    static constexpr int kOneShotChannels = 16;

    explicit AudioDevice(const EngineOptions& options);
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    // Opens the mixer, once; later calls do nothing.
    void Open();
    bool IsOpen() const { return state_ == State::Open; }
    // The mixer could not be opened: the device plays nothing.
    bool IsSilent() const { return state_ == State::Silent; }
    std::shared_ptr<AudioClip> LoadClip(const std::string& name);
    std::shared_ptr<AudioClip> LoadStream(const std::string& name);
    // The mixer's sample rate and channel count, for sound made in memory (opening the mixer); false when
    // it cannot be opened.
    bool OutputFormat(int& rate, int& channels);
    // A clip of interleaved signed 16-bit samples already in the mixer's rate and channels (a clip's
    // sound track), not cached; silent when the mixer cannot be opened.
    std::shared_ptr<AudioClip> ClipFromSamples(const std::string& name,
                                               const std::vector<std::int16_t>& samples);

    // A reserved channel for one source, or -1 when all are taken (the source then plays from the pool).
    int AcquireChannel();
    void ReleaseChannel(int channel);

    // One start of a sound on a channel. A channel is reused by later sounds, so the voice also keeps the
    // number of the start, and asking about a voice whose channel has moved on answers "not playing".
    struct Voice {
        int channel = -1;
        std::uint64_t serial = 0;
    };

    // `channel` -1 takes a pool channel. An empty voice when nothing started (no mixer, silent clip).
    Voice Play(const AudioClip& clip, int channel, bool loop, float volume);
    Voice PlayOneShot(const AudioClip& clip, float volume) { return Play(clip, -1, false, volume); }
    bool IsPlaying(const Voice& voice) const;
    void Halt(const Voice& voice);
    // Holds a playing voice where it is, and lets it go on.
    void Pause(const Voice& voice);
    void Resume(const Voice& voice);
    bool IsPaused(const Voice& voice) const;
    void SetVolume(const Voice& voice, float volume);
    // Whether any channel is sounding `clip`.
    bool IsSounding(const AudioClip& clip) const;

private:
    enum class State { Waiting, Open, Silent };

    // A start asked for before the mixer opened.
    struct WaitingStart {
        Voice voice;
        std::shared_ptr<const AudioClip> clip;
        bool loop;
        float volume;
        bool paused;
    };

    // The file of sound `name`, or empty (logged) when there is none.
    std::filesystem::path SoundFile(const std::string& name) const;
    bool OpenMixer();
    void OpenStream(AudioClip& clip);
    Voice Hold(const AudioClip& clip, int channel, bool loop, float volume);
    // Starts `clip` on the open mixer as the start numbered `serial`.
    Voice Start(const AudioClip& clip, int channel, bool loop, float volume, std::uint64_t serial);

    std::filesystem::path soundsDir_;
    bool headless_;
    State state_ = State::Waiting;
    const MixerLibrary* mixer_ = nullptr;
    bool audioSubsystem_ = false;
    bool mixerOpen_ = false;
    std::vector<WaitingStart> waiting_;
    ChunkDecoder decoder_;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> streams_;
};

}  // namespace engine
