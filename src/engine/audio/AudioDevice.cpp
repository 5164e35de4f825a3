#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kChunkSize = 1024;
// Closing the mixer waits out one buffer of the dummy driver; headless runs (tests make an engine each)
// take short buffers, since no one hears the extra wake-ups.
constexpr int kHeadlessChunkSize = 256;
constexpr int kOneShotGroup = 1;
constexpr int kFrequencies[] = {44100, 22050};

constexpr int kTotalChannels = AudioDevice::kSourceChannels + AudioDevice::kOneShotChannels;

// SDL_mixer's channels belong to the process, not to one device, and two engines (in tests) share the
// mixer; so which reserved channel is taken, and which start each channel carries, is kept once for the
// whole process.
struct ChannelTable {
    std::array<bool, AudioDevice::kSourceChannels> taken{};
    std::array<std::uint64_t, kTotalChannels> serial{};
    std::uint64_t nextSerial = 1;
};
ChannelTable channelTable;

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
    const int chunkSize = options.headless ? kHeadlessChunkSize : kChunkSize;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels)) {
        open_ = Mix_OpenAudio(frequency, format, channels, chunkSize) == 0;
    } else {
        for (const int f : kFrequencies)
            if (!open_) open_ = Mix_OpenAudio(f, MIX_DEFAULT_FORMAT, 2, chunkSize) == 0;
    }
    if (!open_) {
        LogError(std::string("Audio: cannot open the mixer (") + Mix_GetError() + "); the game runs silent");
        return;
    }
    Mix_AllocateChannels(kTotalChannels);
    Mix_ReserveChannels(kSourceChannels);
    Mix_GroupChannels(kSourceChannels, kTotalChannels - 1, kOneShotGroup);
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

bool AudioDevice::OutputFormat(int& rate, int& channels) const {
    Uint16 format = 0;
    return open_ && Mix_QuerySpec(&rate, &format, &channels) != 0;
}

std::shared_ptr<AudioClip> AudioDevice::ClipFromSamples(const std::string& name,
                                                        const std::vector<std::int16_t>& samples) {
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_Chunk* chunk = nullptr;
    if (open_ && !samples.empty() && Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS) {
        const std::size_t bytes = samples.size() * sizeof(std::int16_t);
        auto* copy = static_cast<Uint8*>(SDL_malloc(bytes));
        if (copy) {
            std::memcpy(copy, samples.data(), bytes);
            chunk = Mix_QuickLoad_RAW(copy, static_cast<Uint32>(bytes));
            // The chunk owns the copy from here: freeing the chunk frees it.
            if (chunk) {
                chunk->allocated = 1;
            } else {
                SDL_free(copy);
            }
        }
    }
    return std::make_shared<AudioClip>(name, chunk, chunk ? LengthSeconds(*chunk) : 0.0f);
}

int AudioDevice::AcquireChannel() {
    if (!open_) return -1;
    for (int i = 0; i < kSourceChannels; ++i)
        if (!channelTable.taken[static_cast<std::size_t>(i)]) {
            channelTable.taken[static_cast<std::size_t>(i)] = true;
            return i;
        }
    LogWarning("Audio: more sources than reserved channels; one plays from the shared pool");
    return -1;
}

void AudioDevice::ReleaseChannel(int channel) {
    if (channel < 0 || channel >= kSourceChannels) return;
    if (open_) Mix_HaltChannel(channel);
    channelTable.taken[static_cast<std::size_t>(channel)] = false;
}

AudioDevice::Voice AudioDevice::Play(const AudioClip& clip, int channel, bool loop, float volume) {
    if (!open_ || clip.IsSilent()) return {};
    if (channel < 0) {
        channel = Mix_GroupAvailable(kOneShotGroup);
        if (channel < 0) {
            channel = Mix_GroupOldest(kOneShotGroup);
            Mix_HaltChannel(channel);
        }
    }
    // The volume goes on before the sound starts, so no loud first buffer slips out.
    Mix_Volume(channel, MixerVolume(volume));
    if (Mix_PlayChannel(channel, clip.chunk(), loop ? -1 : 0) < 0) {
        LogWarning("Audio: cannot play '" + clip.name() + "' (" + Mix_GetError() + ")");
        return {};
    }
    const std::uint64_t serial = channelTable.nextSerial++;
    channelTable.serial[static_cast<std::size_t>(channel)] = serial;
    return Voice{channel, serial};
}

bool AudioDevice::IsPlaying(const Voice& voice) const {
    return open_ && voice.channel >= 0 &&
           channelTable.serial[static_cast<std::size_t>(voice.channel)] == voice.serial &&
           Mix_Playing(voice.channel) != 0;
}

void AudioDevice::Halt(const Voice& voice) {
    if (IsPlaying(voice)) Mix_HaltChannel(voice.channel);
}

void AudioDevice::Pause(const Voice& voice) {
    if (IsPlaying(voice)) Mix_Pause(voice.channel);
}

void AudioDevice::Resume(const Voice& voice) {
    if (IsPlaying(voice)) Mix_Resume(voice.channel);
}

bool AudioDevice::IsPaused(const Voice& voice) const {
    return IsPlaying(voice) && Mix_Paused(voice.channel) != 0;
}

void AudioDevice::SetVolume(const Voice& voice, float volume) {
    if (IsPlaying(voice)) Mix_Volume(voice.channel, MixerVolume(volume));
}

bool AudioDevice::IsSounding(const AudioClip& clip) const {
    if (!open_ || clip.IsSilent()) return false;
    for (int channel = 0; channel < kTotalChannels; ++channel)
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == clip.chunk()) return true;
    return false;
}

}  // namespace engine
