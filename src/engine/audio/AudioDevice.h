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
class AudioClip;

// The sound output: SDL2_mixer on the default device, or on SDL's dummy driver when headless (the mixer
// then runs as usual, without a speaker). Channels come in two kinds: a few reserved ones, each given to
// one source for its own clip (music), and a pool for overlapping one-shots, where the oldest sound
// gives way when all are busy. Without any device the game runs silent: one log line, then every call
// still works and plays nothing.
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

    bool IsOpen() const { return open_; }
    std::shared_ptr<AudioClip> LoadClip(const std::string& name);
    std::shared_ptr<AudioClip> LoadStream(const std::string& name);
    // The mixer's sample rate and channel count, for sound made in memory; false while it is closed.
    bool OutputFormat(int& rate, int& channels) const;
    // A clip of interleaved signed 16-bit samples already in the mixer's rate and channels (a clip's
    // sound track), not cached; silent while the mixer is closed or takes another sample format.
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
    // The file of sound `name`, or empty (logged) when there is none.
    std::filesystem::path SoundFile(const std::string& name) const;

    std::filesystem::path soundsDir_;
    bool audioSubsystem_ = false;
    bool open_ = false;
    ChunkDecoder decoder_;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> streams_;
};

}  // namespace engine
