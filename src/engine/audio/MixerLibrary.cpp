/*
 * Resolves SDL_mixer's functions at run time into one table shared by the whole process. The first
 * Mixer() call runs Load() through a once flag, and both accessors hand out the table only when
 * mixerComplete is set. A failed load is kept, not retried: later Mixer() calls return null with
 * the same message.
 */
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
// Atomic because LoadedMixer() reads it without passing through the once flag.
std::atomic<bool> mixerComplete = false;
std::string mixerError;

// All lookups share mixerError, and only an empty string at the end counts as success, so one
// message left there withholds the whole table.
void Load() {
    MixerLibrary& m = mixerLibrary;
    mixerModule.Take(m.openAudioDevice, "Mix_OpenAudioDevice", mixerError);
    mixerModule.Take(m.querySpec, "Mix_QuerySpec", mixerError);
    mixerModule.Take(m.closeAudio, "Mix_CloseAudio", mixerError);
    mixerModule.Take(m.allocateChannels, "Mix_AllocateChannels", mixerError);
    mixerModule.Take(m.reserveChannels, "Mix_ReserveChannels", mixerError);
    mixerModule.Take(m.groupChannels, "Mix_GroupChannels", mixerError);
    mixerModule.Take(m.groupAvailable, "Mix_GroupAvailable", mixerError);
    mixerModule.Take(m.groupOldest, "Mix_GroupOldest", mixerError);
    mixerModule.Take(m.loadWav, "Mix_LoadWAV", mixerError);
    mixerModule.Take(m.freeChunk, "Mix_FreeChunk", mixerError);
    mixerModule.Take(m.loadMusic, "Mix_LoadMUS", mixerError);
    mixerModule.Take(m.freeMusic, "Mix_FreeMusic", mixerError);
    mixerModule.Take(m.musicDuration, "Mix_MusicDuration", mixerError);
    mixerModule.Take(m.playChannel, "Mix_PlayChannel", mixerError);
    mixerModule.Take(m.playMusic, "Mix_PlayMusic", mixerError);
    mixerModule.Take(m.volume, "Mix_Volume", mixerError);
    mixerModule.Take(m.volumeMusic, "Mix_VolumeMusic", mixerError);
    mixerModule.Take(m.haltChannel, "Mix_HaltChannel", mixerError);
    mixerModule.Take(m.haltMusic, "Mix_HaltMusic", mixerError);
    mixerModule.Take(m.pause, "Mix_Pause", mixerError);
    mixerModule.Take(m.pauseMusic, "Mix_PauseMusic", mixerError);
    mixerModule.Take(m.resume, "Mix_Resume", mixerError);
    mixerModule.Take(m.resumeMusic, "Mix_ResumeMusic", mixerError);
    mixerModule.Take(m.playing, "Mix_Playing", mixerError);
    mixerModule.Take(m.playingMusic, "Mix_PlayingMusic", mixerError);
    mixerModule.Take(m.paused, "Mix_Paused", mixerError);
    mixerModule.Take(m.pausedMusic, "Mix_PausedMusic", mixerError);
    mixerModule.Take(m.getChunk, "Mix_GetChunk", mixerError);
    // Stored last, so a thread that reads true here also sees the pointers written above.
    mixerComplete = mixerError.empty();
}

}  // namespace

const MixerLibrary* Mixer(std::string& error) {
    // Concurrent first callers wait here until Load() returns.
    std::call_once(mixerLoaded, Load);
    if (!mixerComplete) {
        error = mixerError;
        return nullptr;
    }
    return &mixerLibrary;
}

// Also null while another thread is still loading and after a failed load; FreeChunk() then frees
// through SDL itself.
const MixerLibrary* LoadedMixer() { return mixerComplete ? &mixerLibrary : nullptr; }

}  // namespace engine
