#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kChunkSize = 1024;
constexpr int kOneShotGroup = 1;
constexpr int kFrequencies[] = {44100, 22050};

// SDL_mixer's channels belong to the process, not to one device, and two engines (in tests) share the
// mixer; so the reserved channels are handed out from one table for the whole process.
std::array<bool, AudioDevice::kSourceChannels> sourceChannelTaken{};

int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

float LengthSeconds(const Mix_Chunk& chunk) {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0.0f;
    const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    return frameBytes > 0 ? static_cast<float>(chunk.alen) / static_cast<float>(frameBytes * frequency)
                          : 0.0f;
}

}  // namespace

AudioDevice::AudioDevice(const EngineOptions& options) {
    const std::filesystem::path assets = options.assetsDir.empty() ? PILLARHOP_ASSETS_DIR : options.assetsDir;
    soundsDir_ = assets / "sounds";
    if (options.headless) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogError(std::string("Audio: no sound device (") + SDL_GetError() + "); the game runs silent");
        return;
    }
    audioSubsystem_ = true;

    // A mixer already opened by another engine is shared: opening it with its own format only counts up.
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels)) {
        open_ = Mix_OpenAudio(frequency, format, channels, kChunkSize) == 0;
    } else {
        for (const int f : kFrequencies)
            if (!open_) open_ = Mix_OpenAudio(f, MIX_DEFAULT_FORMAT, 2, kChunkSize) == 0;
    }
    if (!open_) {
        LogError(std::string("Audio: cannot open the mixer (") + Mix_GetError() + "); the game runs silent");
        return;
    }
    const int total = kSourceChannels + kOneShotChannels;
    Mix_AllocateChannels(total);
    Mix_ReserveChannels(kSourceChannels);
    Mix_GroupChannels(kSourceChannels, total - 1, kOneShotGroup);
}

AudioDevice::~AudioDevice() {
    clips_.clear();
    if (open_) Mix_CloseAudio();
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioClip> AudioDevice::LoadClip(const std::string& name) {
    if (auto found = clips_.find(name); found != clips_.end()) return found->second;

    std::filesystem::path file;
    std::error_code error;
    for (const char* extension : {".wav", ".ogg"}) {
        const std::filesystem::path candidate = soundsDir_ / (name + extension);
        if (std::filesystem::is_regular_file(candidate, error)) {
            file = candidate;
            break;
        }
    }
    Mix_Chunk* chunk = nullptr;
    if (file.empty()) {
        LogError("Audio: no sound file " + (soundsDir_ / name).string() + ".wav or .ogg; '" + name +
                 "' stays silent");
    } else if (open_) {
        chunk = Mix_LoadWAV(file.c_str());
        if (!chunk)
            LogError("Audio: cannot decode " + file.string() + " (" + Mix_GetError() + "); '" + name +
                     "' stays silent");
    }
    auto clip = std::make_shared<AudioClip>(name, chunk, chunk ? LengthSeconds(*chunk) : 0.0f);
    clips_.emplace(name, clip);
    return clip;
}

int AudioDevice::AcquireChannel() {
    if (!open_) return -1;
    for (int i = 0; i < kSourceChannels; ++i)
        if (!sourceChannelTaken[static_cast<std::size_t>(i)]) {
            sourceChannelTaken[static_cast<std::size_t>(i)] = true;
            return i;
        }
    LogWarning("Audio: more sources than reserved channels; one plays from the shared pool");
    return -1;
}

void AudioDevice::ReleaseChannel(int channel) {
    if (channel < 0 || channel >= kSourceChannels) return;
    if (open_) Mix_HaltChannel(channel);
    sourceChannelTaken[static_cast<std::size_t>(channel)] = false;
}

int AudioDevice::Play(const AudioClip& clip, int channel, bool loop, float volume) {
    if (!open_ || clip.IsSilent()) return -1;
    if (channel < 0) {
        channel = Mix_GroupAvailable(kOneShotGroup);
        if (channel < 0) {
            channel = Mix_GroupOldest(kOneShotGroup);
            Mix_HaltChannel(channel);
        }
    }
    // The volume goes on before the sound starts, so no loud first buffer slips out.
    Mix_Volume(channel, MixerVolume(volume));
    return Mix_PlayChannel(channel, clip.chunk(), loop ? -1 : 0);
}

void AudioDevice::Halt(int channel) {
    if (open_ && channel >= 0) Mix_HaltChannel(channel);
}

void AudioDevice::SetVolume(int channel, float volume) {
    if (open_ && channel >= 0) Mix_Volume(channel, MixerVolume(volume));
}

bool AudioDevice::IsPlaying(int channel, const AudioClip& clip) const {
    return open_ && channel >= 0 && !clip.IsSilent() && Mix_Playing(channel) != 0 &&
           Mix_GetChunk(channel) == clip.chunk();
}

}  // namespace engine
