#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

struct Mix_Chunk;

namespace engine {

// Whole sounds in the open mixer's sample format, each buffer exactly the size of its samples.
// Mix_LoadWAV converts into a buffer sized for the worst case of SDL's one-shot converter and keeps it:
// sixteen times the file for the game's 22 kHz mono effects on a 44 kHz stereo mixer, about 1.5 MB of
// the game's memory for nothing.

// The chunk of a WAV file converted to the mixer's format, or null with `error` set (the mixer is closed,
// the file is not a WAV SDL can read, or it holds no samples).
Mix_Chunk* LoadWaveChunk(const std::filesystem::path& file, std::string& error);

// How long `chunk` plays on the open mixer, or 0 while it is closed.
float ChunkSeconds(const Mix_Chunk& chunk);

// A chunk owning a copy of `bytes` samples already in the mixer's format, or null when there are none or
// memory ran out.
Mix_Chunk* ChunkFromMixerSamples(const void* bytes, std::size_t length);

}  // namespace engine
