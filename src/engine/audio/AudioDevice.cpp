#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerChunks.h"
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
// The voice number of the mixer's one stream, after the channels.
constexpr int kStreamVoice = kTotalChannels;

// SDL_mixer's channels and its stream belong to the process, not to one device, and two engines (in
// tests) share the mixer; so which reserved channel is taken, which start each channel and the stream
// carry, and which clip the stream plays, is kept once for the whole process.
struct ChannelTable {
    std::array<bool, AudioDevice::kSourceChannels> taken{};
    std::array<std::uint64_t, kTotalChannels + 1> serial{};
    std::uint64_t nextSerial = 1;
    const Mix_Music* streaming = nullptr;
};
ChannelTable channelTable;

int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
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
    // The mixer stays open until every chunk asked for is decoded.
    decoder_.Finish();
    clips_.clear();
    streams_.clear();
    if (open_) Mix_CloseAudio();
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::filesystem::path AudioDevice::SoundFile(const std::string& name) const {
    std::error_code error;
    for (const char* extension : {".wav", ".ogg"}) {
        std::filesystem::path candidate = soundsDir_ / (name + extension);
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    LogError("Audio: no sound file " + (soundsDir_ / name).string() + ".wav or .ogg; '" + name +
             "' stays silent");
    return {};
}

std::shared_ptr<AudioClip> AudioDevice::LoadClip(const std::string& name) {
    if (auto found = clips_.find(name); found != clips_.end()) return found->second;

    const std::filesystem::path file = SoundFile(name);
    auto clip = file.empty() || !open_
                    ? std::make_shared<AudioClip>(name, static_cast<Mix_Chunk*>(nullptr), 0.0f)
                    : std::make_shared<AudioClip>(name, decoder_.Decode(file), file);
    clips_.emplace(name, clip);
    return clip;
}

std::shared_ptr<AudioClip> AudioDevice::LoadStream(const std::string& name) {
    if (auto found = streams_.find(name); found != streams_.end()) return found->second;

    const std::filesystem::path file = SoundFile(name);
    Mix_Music* stream = nullptr;
    if (!file.empty() && open_) {
        stream = Mix_LoadMUS(file.c_str());
        if (!stream)
            LogError("Audio: cannot read " + file.string() + " (" + Mix_GetError() + "); '" + name +
                     "' stays silent");
    }
    const double length = stream ? Mix_MusicDuration(stream) : 0.0;
    auto clip = std::make_shared<AudioClip>(name, stream, static_cast<float>(std::max(length, 0.0)));
    streams_.emplace(name, clip);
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
    if (open_ && Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS)
        chunk = ChunkFromMixerSamples(samples.data(), samples.size() * sizeof(std::int16_t));
    return std::make_shared<AudioClip>(name, chunk, chunk ? ChunkSeconds(*chunk) : 0.0f);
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
    if (clip.stream()) {
        Mix_VolumeMusic(MixerVolume(volume));
        if (Mix_PlayMusic(clip.stream(), loop ? -1 : 0) < 0) {
            LogWarning("Audio: cannot play '" + clip.name() + "' (" + Mix_GetError() + ")");
            return {};
        }
        channelTable.streaming = clip.stream();
        const std::uint64_t serial = channelTable.nextSerial++;
        channelTable.serial[kStreamVoice] = serial;
        return Voice{kStreamVoice, serial};
    }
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
    if (!open_ || voice.channel < 0 ||
        channelTable.serial[static_cast<std::size_t>(voice.channel)] != voice.serial)
        return false;
    return voice.channel == kStreamVoice ? Mix_PlayingMusic() != 0 : Mix_Playing(voice.channel) != 0;
}

void AudioDevice::Halt(const Voice& voice) {
    if (!IsPlaying(voice)) return;
    if (voice.channel == kStreamVoice) {
        Mix_HaltMusic();
    } else {
        Mix_HaltChannel(voice.channel);
    }
}

void AudioDevice::Pause(const Voice& voice) {
    if (!IsPlaying(voice)) return;
    if (voice.channel == kStreamVoice) {
        Mix_PauseMusic();
    } else {
        Mix_Pause(voice.channel);
    }
}

void AudioDevice::Resume(const Voice& voice) {
    if (!IsPlaying(voice)) return;
    if (voice.channel == kStreamVoice) {
        Mix_ResumeMusic();
    } else {
        Mix_Resume(voice.channel);
    }
}

bool AudioDevice::IsPaused(const Voice& voice) const {
    if (!IsPlaying(voice)) return false;
    return voice.channel == kStreamVoice ? Mix_PausedMusic() != 0 : Mix_Paused(voice.channel) != 0;
}

void AudioDevice::SetVolume(const Voice& voice, float volume) {
    if (!IsPlaying(voice)) return;
    if (voice.channel == kStreamVoice) {
        Mix_VolumeMusic(MixerVolume(volume));
    } else {
        Mix_Volume(voice.channel, MixerVolume(volume));
    }
}

bool AudioDevice::IsSounding(const AudioClip& clip) const {
    if (!open_ || clip.IsSilent()) return false;
    if (clip.stream()) return channelTable.streaming == clip.stream() && Mix_PlayingMusic() != 0;
    for (int channel = 0; channel < kTotalChannels; ++channel)
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == clip.chunk()) return true;
    return false;
}

}  // namespace engine
