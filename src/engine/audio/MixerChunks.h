#pragma once

#include <SDL_audio.h>

#include <cstddef>
#include <filesystem>
#include <string>

struct Mix_Chunk;

namespace engine {

// The sample format the mixer always opens with, whatever the device's own (SDL converts on the way
// out), so that sounds can be converted for it before it is open.
struct MixerFormat {
    int rate;
    SDL_AudioFormat format;
    int channels;
    int FrameBytes() const { return channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8); }
};
inline constexpr MixerFormat kMixerFormat{44100, AUDIO_S16SYS, 2};

// Whole sounds in the mixer's sample format, each buffer exactly the size of its samples. Mix_LoadWAV
// converts into a buffer sized for the worst case of SDL's one-shot converter and keeps it: sixteen times
// the file for the game's 22 kHz mono effects on a 44 kHz stereo mixer, about 1.5 MB of the game's memory
// for nothing. Making these chunks needs only SDL, not the mixer's library.

// The chunk of a WAV file converted to the mixer's format, or null with `error` set (the file is not a WAV
// SDL can read, or it holds no samples).
Mix_Chunk* LoadWaveChunk(const std::filesystem::path& file, std::string& error);

// How long `chunk` plays.
float ChunkSeconds(const Mix_Chunk& chunk);

// A chunk owning a copy of `bytes` samples already in the mixer's format, or null when there are none or
// memory ran out.
Mix_Chunk* ChunkFromMixerSamples(const void* bytes, std::size_t length);

// Frees a chunk and its samples; through the mixer once it is loaded, which first stops the channels
// still playing it.
void FreeChunk(Mix_Chunk* chunk);

}  // namespace engine
