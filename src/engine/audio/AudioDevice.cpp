/*
 * Plays clips through SDL_mixer and answers questions about each start by a voice, a channel
 * paired with a serial number. Before the mixer opens, Play puts starts on reserved channels and
 * starts of streams in a waiting list; Open then loads the streams and replays that list through
 * Start under the same serials, so voices already handed out stay valid. Afterwards the calls on a
 * voice go to the mixer, once IsPlaying has confirmed that the channel still carries that start.
 * If opening fails, the device stays silent for good and starts return empty voices.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerChunks.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Sample frames per buffer: a larger buffer delays sounds more, a smaller one wakes the mixing
// thread more often.
constexpr int kChunkSize = 1024;
// Closing the mixer waits out one buffer of the dummy driver; headless runs (tests make an engine each)
// take short buffers, since no one hears the extra wake-ups.
constexpr int kHeadlessChunkSize = 256;
// The tag of the pool channels. Start looks for a free or oldest channel within this group only,
// so a one-shot cannot take a source's reserved channel.
constexpr int kOneShotGroup = 1;

// 8 reserved and 16 pool channels make 24, numbered 0 to 23, which leaves 24 as the stream's voice
// number.
constexpr int kTotalChannels = AudioDevice::kSourceChannels + AudioDevice::kOneShotChannels;
// The voice number of the mixer's one stream, after the channels.
constexpr int kStreamVoice = kTotalChannels;

// SDL_mixer's channels and its stream belong to the process, not to one device, and two engines (in
// tests) share the mixer; so which reserved channel is taken, which start each channel and the stream
// carry, and which clip the stream plays, is kept once for the whole process.
struct ChannelTable {
    std::array<bool, AudioDevice::kSourceChannels> taken{};
    // The extra slot at the end belongs to the stream.
    std::array<std::uint64_t, kTotalChannels + 1> serial{};
    // Counts from 1, so the 0 in a fresh slot or an empty voice is no start's number.
    std::uint64_t nextSerial = 1;
    const Mix_Music* streaming = nullptr;
};
ChannelTable channelTable;

// The start `voice` names among `waiting` (the device's starts held for the mixer), or their end.
auto FindWaiting(auto& waiting, const AudioDevice::Voice& voice) {
    return std::find_if(waiting.begin(), waiting.end(), [&voice](const auto& start) {
        return start.voice.channel == voice.channel && start.voice.serial == voice.serial;
    });
}

int MixerVolume(float volume) {
    // Clamping keeps out-of-range volumes within the mixer's scale of 0 to 128: 0.3 gives 38.4,
    // rounded to 38, and 1.5 gives 128.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

AudioDevice::AudioDevice(const EngineOptions& options) : headless_(options.headless) {
    const std::filesystem::path assets = options.assetsDir.empty() ? PILLARHOP_ASSETS_DIR : options.assetsDir;
    soundsDir_ = assets / "sounds";
}

AudioDevice::~AudioDevice() {
    // The mixer stays open until every chunk asked for is decoded.
    decoder_.Finish();
    // Held starts share ownership of their clips, so they go before the caches. Both must go while
    // the mixer is still open, because a clip frees its samples or stream through it.
    waiting_.clear();
    clips_.clear();
    streams_.clear();
    // The two flags record how far OpenMixer got, so a half-finished opening undoes just the steps
    // that succeeded.
    if (mixerOpen_) mixer_->closeAudio();
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Open() {
    // A failed opening is not tried again, since Silent is no longer Waiting.
    if (state_ != State::Waiting) return;
    if (!OpenMixer()) {
        state_ = State::Silent;
        waiting_.clear();
        // A null stream turns each waiting clip silent, so it stops answering as a stream.
        for (auto& [name, stream] : streams_) stream->SetStream(nullptr, 0.0f);
        return;
    }
    // The state changes before the held starts are replayed, because Pause reaches the mixer only
    // on an open device. The streams load before that too, as Start needs them loaded.
    state_ = State::Open;
    // A clip whose file was missing is already silent, and said so.
    for (auto& [name, stream] : streams_)
        if (stream->IsStream()) OpenStream(*stream);
    for (const WaitingStart& start : std::exchange(waiting_, {})) {
        // 24 is not a mixer channel. Start ignores the channel of a loaded stream, and if the
        // stream could not be read the clip is silent and Start returns at once.
        const int channel = start.voice.channel == kStreamVoice ? -1 : start.voice.channel;
        // Passing the old serial on keeps the voice that Hold returned valid for its owner.
        const Voice voice = Start(*start.clip, channel, start.loop, start.volume, start.voice.serial);
        if (start.paused) Pause(voice);
    }
}

bool AudioDevice::OpenMixer() {
    std::string error;
    mixer_ = Mixer(error);
    if (!mixer_) {
        LogError("Audio: no mixer (" + error + "); the game runs silent");
        return false;
    }
    // SDL picks its driver while the subsystem starts, so the variable has to be set before that.
    if (headless_) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogError(std::string("Audio: no sound device (") + SDL_GetError() + "); the game runs silent");
        return false;
    }
    audioSubsystem_ = true;
    // No change of format is allowed, SDL converts to the device's: sounds are converted for the mixer
    // before it opens. A mixer already opened by another engine (in tests) is shared, and opening it again
    // with the same format only counts up.
    const int chunkSize = headless_ ? kHeadlessChunkSize : kChunkSize;
    if (mixer_->openAudioDevice(kMixerFormat.rate, kMixerFormat.format, kMixerFormat.channels, chunkSize,
                                nullptr, 0) != 0) {
        LogError(std::string("Audio: cannot open the mixer (") + SDL_GetError() + "); the game runs silent");
        return false;
    }
    mixerOpen_ = true;
    mixer_->allocateChannels(kTotalChannels);
    // Channels 0 to 7 are kept for sources; the next line puts 8 to 23 in the pool group.
    mixer_->reserveChannels(kSourceChannels);
    mixer_->groupChannels(kSourceChannels, kTotalChannels - 1, kOneShotGroup);
    return true;
}

std::filesystem::path AudioDevice::SoundFile(const std::string& name) const {
    // With an error code the check does not throw: a path that cannot be examined counts as
    // missing.
    std::error_code error;
    // The order matters when both files exist: the .wav is taken.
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
    // Other formats than WAV decode through the mixer's own decoders, which need it open.
    if (!file.empty() && file.extension() != ".wav") Open();
    auto clip = file.empty() || IsSilent()
                    ? std::make_shared<AudioClip>(name, static_cast<Mix_Chunk*>(nullptr), 0.0f)
                    : std::make_shared<AudioClip>(name, decoder_.Decode(file), file);
    // Silent clips are cached as well, so a missing file is looked for and logged here once per
    // name.
    clips_.emplace(name, clip);
    return clip;
}

std::shared_ptr<AudioClip> AudioDevice::LoadStream(const std::string& name) {
    // Streams have a cache apart from LoadClip's, so one name can be held both decoded and
    // streamed.
    if (auto found = streams_.find(name); found != streams_.end()) return found->second;

    const std::filesystem::path file = SoundFile(name);
    auto clip = file.empty() || IsSilent()
                    ? std::make_shared<AudioClip>(name, static_cast<Mix_Chunk*>(nullptr), 0.0f)
                    : std::make_shared<AudioClip>(name, AudioClip::Streamed{file});
    // Before the mixer opens, the clip just waits in the cache, where Open finds it.
    if (IsOpen() && clip->IsStream()) OpenStream(*clip);
    streams_.emplace(name, clip);
    return clip;
}

void AudioDevice::OpenStream(AudioClip& clip) {
    Mix_Music* stream = mixer_->loadMusic(clip.file().c_str());
    if (!stream)
        LogError("Audio: cannot read " + clip.file().string() + " (" + SDL_GetError() + "); '" + clip.name() +
                 "' stays silent");
    const double length = stream ? mixer_->musicDuration(stream) : 0.0;
    // The mixer reports a negative duration when it cannot tell the length; the clip then gets 0.
    clip.SetStream(stream, static_cast<float>(std::max(length, 0.0)));
}

bool AudioDevice::OutputFormat(int& rate, int& channels) {
    Open();
    Uint16 format = 0;
    // querySpec returns how many times the mixer has been opened, so 0 means failure. Without an
    // open mixer the caller's variables are left untouched.
    return IsOpen() && mixer_->querySpec(&rate, &format, &channels) != 0;
}

std::shared_ptr<AudioClip> AudioDevice::ClipFromSamples(const std::string& name,
                                                        const std::vector<std::int16_t>& samples) {
    static_assert(kMixerFormat.format == AUDIO_S16SYS, "sound made in memory is signed 16-bit");
    Open();
    // The size is passed in bytes: 1000 samples make 2000.
    Mix_Chunk* chunk =
        IsOpen() ? ChunkFromMixerSamples(samples.data(), samples.size() * sizeof(std::int16_t)) : nullptr;
    return std::make_shared<AudioClip>(name, chunk, chunk ? ChunkSeconds(*chunk) : 0.0f);
}

int AudioDevice::AcquireChannel() {
    if (IsSilent()) return -1;
    // Takes the lowest free channel. The table is shared by the whole process, so two engines are
    // not given the same one.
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
    if (IsOpen()) mixer_->haltChannel(channel);
    // A held start must go with the channel, or it would sound later on a channel that may by then
    // belong to another source.
    std::erase_if(waiting_, [channel](const WaitingStart& start) { return start.voice.channel == channel; });
    channelTable.taken[static_cast<std::size_t>(channel)] = false;
}

AudioDevice::Voice AudioDevice::Play(const AudioClip& clip, int channel, bool loop, float volume) {
    // Asking a clip still being decoded whether it is silent waits for the decoder.
    if (IsSilent() || clip.IsSilent()) return {};
    if (!IsOpen()) {
        // A one-shot is not held: it opens the mixer at once, so it sounds now rather than late.
        if (clip.IsStream() || channel >= 0) return Hold(clip, channel, loop, volume);
        Open();
        if (!IsOpen()) return {};
    }
    return Start(clip, channel, loop, volume, channelTable.nextSerial++);
}

AudioDevice::Voice AudioDevice::Hold(const AudioClip& clip, int channel, bool loop, float volume) {
    // Every stream gets voice number 24 whatever channel was asked for, so a second held stream
    // replaces the first even when their sources own different channels.
    const Voice voice{clip.IsStream() ? kStreamVoice : channel, channelTable.nextSerial++};
    // As on the mixer, a start on a channel, or of a stream, replaces what was there.
    std::erase_if(waiting_, [&](const WaitingStart& start) { return start.voice.channel == voice.channel; });
    // shared_from_this needs a clip owned by a shared_ptr; the held start then keeps it alive
    // until the mixer opens.
    waiting_.push_back(WaitingStart{voice, clip.shared_from_this(), loop, volume, false});
    return voice;
}

AudioDevice::Voice AudioDevice::Start(const AudioClip& clip, int channel, bool loop, float volume,
                                      std::uint64_t serial) {
    if (clip.IsSilent()) return {};
    if (clip.stream()) {
        mixer_->volumeMusic(MixerVolume(volume));
        // A loop count of -1 repeats without end, and 0 plays once.
        if (mixer_->playMusic(clip.stream(), loop ? -1 : 0) < 0) {
            LogWarning("Audio: cannot play '" + clip.name() + "' (" + SDL_GetError() + ")");
            return {};
        }
        channelTable.streaming = clip.stream();
        channelTable.serial[kStreamVoice] = serial;
        return Voice{kStreamVoice, serial};
    }
    if (channel < 0) {
        channel = mixer_->groupAvailable(kOneShotGroup);
        if (channel < 0) {
            // With the whole pool busy, the sound that has played longest is cut to make room.
            channel = mixer_->groupOldest(kOneShotGroup);
            mixer_->haltChannel(channel);
        }
    }
    // The volume goes on before the sound starts, so no loud first buffer slips out.
    mixer_->volume(channel, MixerVolume(volume));
    if (mixer_->playChannel(channel, clip.chunk(), loop ? -1 : 0) < 0) {
        LogWarning("Audio: cannot play '" + clip.name() + "' (" + SDL_GetError() + ")");
        return {};
    }
    // Overwriting the serial is what retires older voices: after start 12 on channel 9, a voice of
    // channel 9 and serial 5 answers as not playing.
    channelTable.serial[static_cast<std::size_t>(channel)] = serial;
    return Voice{channel, serial};
}

bool AudioDevice::IsPlaying(const Voice& voice) const {
    if (voice.channel < 0) return false;
    // On a silent device the waiting list is empty, so the answer is no.
    if (!IsOpen()) return FindWaiting(waiting_, voice) != waiting_.end();
    if (channelTable.serial[static_cast<std::size_t>(voice.channel)] != voice.serial) return false;
    // The mixer counts a paused sound as playing, so a paused voice still passes this check and
    // can be resumed.
    return voice.channel == kStreamVoice ? mixer_->playingMusic() != 0 : mixer_->playing(voice.channel) != 0;
}

void AudioDevice::Halt(const Voice& voice) {
    // The check keeps an old voice from stopping a later sound on its channel, and ensures that
    // FindWaiting below finds an entry. Pause, Resume, IsPaused and SetVolume rely on it in the
    // same way.
    if (!IsPlaying(voice)) return;
    if (!IsOpen()) {
        waiting_.erase(FindWaiting(waiting_, voice));
    } else if (voice.channel == kStreamVoice) {
        mixer_->haltMusic();
    } else {
        mixer_->haltChannel(voice.channel);
    }
}

void AudioDevice::Pause(const Voice& voice) {
    if (!IsPlaying(voice)) return;
    if (!IsOpen()) {
        FindWaiting(waiting_, voice)->paused = true;
    } else if (voice.channel == kStreamVoice) {
        mixer_->pauseMusic();
    } else {
        mixer_->pause(voice.channel);
    }
}

void AudioDevice::Resume(const Voice& voice) {
    if (!IsPlaying(voice)) return;
    if (!IsOpen()) {
        FindWaiting(waiting_, voice)->paused = false;
    } else if (voice.channel == kStreamVoice) {
        mixer_->resumeMusic();
    } else {
        mixer_->resume(voice.channel);
    }
}

bool AudioDevice::IsPaused(const Voice& voice) const {
    if (!IsPlaying(voice)) return false;
    if (!IsOpen()) return FindWaiting(waiting_, voice)->paused;
    return voice.channel == kStreamVoice ? mixer_->pausedMusic() != 0 : mixer_->paused(voice.channel) != 0;
}

void AudioDevice::SetVolume(const Voice& voice, float volume) {
    if (!IsPlaying(voice)) return;
    if (!IsOpen()) {
        // Kept as the plain fraction; Start converts it to the mixer's scale.
        FindWaiting(waiting_, voice)->volume = volume;
    } else if (voice.channel == kStreamVoice) {
        mixer_->volumeMusic(MixerVolume(volume));
    } else {
        mixer_->volume(voice.channel, MixerVolume(volume));
    }
}

bool AudioDevice::IsSounding(const AudioClip& clip) const {
    if (clip.IsSilent()) return false;
    if (!IsOpen())
        return std::any_of(waiting_.begin(), waiting_.end(),
                           [&clip](const WaitingStart& start) { return start.clip.get() == &clip; });
    // The mixer only tells that some music is playing, so the table says whose stream it is.
    if (clip.stream()) return channelTable.streaming == clip.stream() && mixer_->playingMusic() != 0;
    for (int channel = 0; channel < kTotalChannels; ++channel)
        if (mixer_->playing(channel) && mixer_->getChunk(channel) == clip.chunk()) return true;
    return false;
}

}  // namespace engine
