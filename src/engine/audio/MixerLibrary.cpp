#include "engine/audio/MixerLibrary.h"

#include <atomic>
#include <mutex>

#include "engine/platform/LoadedModule.h"

namespace engine {

namespace {

// One for the whole process, by the name its ABI is known by, loaded by whichever thread needs it first.
LoadedModule mixerModule(PILLARHOP_MIXER_LIBRARY);
std::once_flag mixerLoaded;
MixerLibrary mixerLibrary;
std::atomic<bool> mixerComplete = false;
std::string mixerError;

template <typename Function>
void Take(Function& into, const char* name) {
    if (!mixerError.empty()) return;
    into = reinterpret_cast<Function>(mixerModule.Function(name, mixerError));
}

void Load() {
    MixerLibrary& m = mixerLibrary;
    Take(m.openAudioDevice, "Mix_OpenAudioDevice");
    Take(m.querySpec, "Mix_QuerySpec");
    Take(m.closeAudio, "Mix_CloseAudio");
    Take(m.allocateChannels, "Mix_AllocateChannels");
    Take(m.reserveChannels, "Mix_ReserveChannels");
    Take(m.groupChannels, "Mix_GroupChannels");
    Take(m.groupAvailable, "Mix_GroupAvailable");
    Take(m.groupOldest, "Mix_GroupOldest");
    Take(m.loadWav, "Mix_LoadWAV");
    Take(m.freeChunk, "Mix_FreeChunk");
    Take(m.loadMusic, "Mix_LoadMUS");
    Take(m.freeMusic, "Mix_FreeMusic");
    Take(m.musicDuration, "Mix_MusicDuration");
    Take(m.playChannel, "Mix_PlayChannel");
    Take(m.playMusic, "Mix_PlayMusic");
    Take(m.volume, "Mix_Volume");
    Take(m.volumeMusic, "Mix_VolumeMusic");
    Take(m.haltChannel, "Mix_HaltChannel");
    Take(m.haltMusic, "Mix_HaltMusic");
    Take(m.pause, "Mix_Pause");
    Take(m.pauseMusic, "Mix_PauseMusic");
    Take(m.resume, "Mix_Resume");
    Take(m.resumeMusic, "Mix_ResumeMusic");
    Take(m.playing, "Mix_Playing");
    Take(m.playingMusic, "Mix_PlayingMusic");
    Take(m.paused, "Mix_Paused");
    Take(m.pausedMusic, "Mix_PausedMusic");
    Take(m.getChunk, "Mix_GetChunk");
    mixerComplete = mixerError.empty();
}

}  // namespace

const MixerLibrary* Mixer(std::string& error) {
    std::call_once(mixerLoaded, Load);
    if (!mixerComplete) {
        error = mixerError;
        return nullptr;
    }
    return &mixerLibrary;
}

const MixerLibrary* LoadedMixer() { return mixerComplete ? &mixerLibrary : nullptr; }

}  // namespace engine
