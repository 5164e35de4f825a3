#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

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
// logged once and gives a silent clip of that name.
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

    // A reserved channel for one source, or -1 when all are taken (the source then plays from the pool).
    int AcquireChannel();
    void ReleaseChannel(int channel);

    // Answer the channel the clip started on, or -1 when nothing was started (closed device, silent clip).
    // `channel` -1 takes a pool channel.
    int Play(const AudioClip& clip, int channel, bool loop, float volume);
    int PlayOneShot(const AudioClip& clip, float volume) { return Play(clip, -1, false, volume); }
    void Halt(int channel);
    void SetVolume(int channel, float volume);
    // Whether `channel` is still sounding `clip` (and not some other sound that took the channel since).
    bool IsPlaying(int channel, const AudioClip& clip) const;

private:
    std::filesystem::path soundsDir_;
    bool audioSubsystem_ = false;
    bool open_ = false;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
};

}  // namespace engine
