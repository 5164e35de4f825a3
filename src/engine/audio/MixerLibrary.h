#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

// SDL_mixer's functions, from the library loaded when the sound device opens after the first frame. The
// decoders it is built with bring some thirty libraries (MIDI synthesis, GLib, JACK, PulseAudio and more)
// whose loading took a fifth of the game's start; the first picture need not wait for them.
struct MixerLibrary {
    decltype(&::Mix_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&::Mix_QuerySpec) querySpec = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_ReserveChannels) reserveChannels = nullptr;
    decltype(&::Mix_GroupChannels) groupChannels = nullptr;
    decltype(&::Mix_GroupAvailable) groupAvailable = nullptr;
    decltype(&::Mix_GroupOldest) groupOldest = nullptr;
    decltype(&::Mix_LoadWAV) loadWav = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_LoadMUS) loadMusic = nullptr;
    decltype(&::Mix_FreeMusic) freeMusic = nullptr;
    decltype(&::Mix_MusicDuration) musicDuration = nullptr;
    decltype(&::Mix_PlayChannel) playChannel = nullptr;
    decltype(&::Mix_PlayMusic) playMusic = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_HaltMusic) haltMusic = nullptr;
    decltype(&::Mix_Pause) pause = nullptr;
    decltype(&::Mix_PauseMusic) pauseMusic = nullptr;
    decltype(&::Mix_Resume) resume = nullptr;
    decltype(&::Mix_ResumeMusic) resumeMusic = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_PlayingMusic) playingMusic = nullptr;
    decltype(&::Mix_Paused) paused = nullptr;
    decltype(&::Mix_PausedMusic) pausedMusic = nullptr;
    decltype(&::Mix_GetChunk) getChunk = nullptr;
};

// The library, loaded the first time it is asked for; null with `error` saying why when it cannot be
// loaded or lacks a function. Safe from any thread.
const MixerLibrary* Mixer(std::string& error);

// The library if it has already been loaded, without loading it: what the mixer may be playing can only
// have been handed to a loaded one.
const MixerLibrary* LoadedMixer();

}  // namespace engine
