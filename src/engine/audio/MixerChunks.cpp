#include "engine/audio/MixerChunks.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/audio/MixerLibrary.h"

namespace engine {

namespace {

// Silent frames of the sound's own format put after it; more than the resampler ever holds back.
constexpr int kFlushFrames = 4096;
constexpr int kPieceFrames = 4096;

// A chunk over `samples`, which it then owns: allocated as the mixer's own loaders do, so that
// Mix_FreeChunk frees both.
Mix_Chunk* OwningChunk(Uint8* samples, std::size_t length) {
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) {
        SDL_free(samples);
        return nullptr;
    }
    chunk->allocated = 1;
    chunk->abuf = samples;
    chunk->alen = static_cast<Uint32>(length);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

}  // namespace

Mix_Chunk* LoadWaveChunk(const std::filesystem::path& file, std::string& error) {
    const int rate = kMixerFormat.rate;
    SDL_AudioSpec source{};
    Uint8* wave = nullptr;
    Uint32 waveLength = 0;
    if (!SDL_LoadWAV(file.c_str(), &source, &wave, &waveLength)) {
        error = SDL_GetError();
        return nullptr;
    }
    const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> waveOwner(wave, &SDL_FreeWAV);
    const std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> stream(
        SDL_NewAudioStream(source.format, source.channels, static_cast<int>(source.freq), kMixerFormat.format,
                           static_cast<Uint8>(kMixerFormat.channels), rate),
        &SDL_FreeAudioStream);
    const int sourceFrameBytes = source.channels * static_cast<int>(SDL_AUDIO_BITSIZE(source.format) / 8);
    if (!stream || sourceFrameBytes <= 0) {
        error = stream ? "no sample frames" : SDL_GetError();
        return nullptr;
    }
    const int frameBytes = kMixerFormat.FrameBytes();
    const double sourceFrames = static_cast<double>(waveLength) / sourceFrameBytes;
    const std::size_t length = static_cast<std::size_t>(std::lround(sourceFrames * rate / source.freq)) *
                               static_cast<std::size_t>(frameBytes);
    if (length == 0) {
        error = "no samples";
        return nullptr;
    }
    std::unique_ptr<Uint8, decltype(&SDL_free)> samples(static_cast<Uint8*>(SDL_malloc(length)), &SDL_free);
    if (!samples) {
        error = "out of memory";
        return nullptr;
    }
    std::size_t converted = 0;
    // What the stream has converted so far goes straight into the chunk's buffer, so the stream never
    // holds more than a piece.
    auto collect = [&] {
        const auto wanted =
            std::min(length - converted,
                     static_cast<std::size_t>(std::max(SDL_AudioStreamAvailable(stream.get()), 0)));
        const int got =
            wanted > 0 ? SDL_AudioStreamGet(stream.get(), samples.get() + converted, static_cast<int>(wanted))
                       : 0;
        if (got > 0) converted += static_cast<std::size_t>(got);
        return got >= 0;
    };
    // The stream converts what it is given at once in a work buffer many times its size: a piece at a
    // time keeps that buffer small.
    const auto pieceBytes = static_cast<Uint32>(kPieceFrames * sourceFrameBytes);
    for (Uint32 offset = 0; offset < waveLength; offset += pieceBytes) {
        if (SDL_AudioStreamPut(stream.get(), wave + offset,
                               static_cast<int>(std::min(pieceBytes, waveLength - offset))) != 0 ||
            !collect()) {
            error = SDL_GetError();
            return nullptr;
        }
    }
    // The stream's resampler keeps the last stretch of its input back even when flushed: silence after
    // the sound pushes all of it through, and the samples past the sound's own length are left behind.
    const std::vector<Uint8> silence(static_cast<std::size_t>(kFlushFrames * sourceFrameBytes),
                                     source.format == AUDIO_U8 ? 0x80 : 0x00);
    if (SDL_AudioStreamPut(stream.get(), silence.data(), static_cast<int>(silence.size())) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0 || !collect()) {
        error = SDL_GetError();
        return nullptr;
    }
    if (converted == 0) {
        error = "no samples";
        return nullptr;
    }
    Mix_Chunk* chunk = OwningChunk(samples.release(), converted);
    if (!chunk) error = "out of memory";
    return chunk;
}

float ChunkSeconds(const Mix_Chunk& chunk) {
    return static_cast<float>(chunk.alen) / static_cast<float>(kMixerFormat.FrameBytes() * kMixerFormat.rate);
}

Mix_Chunk* ChunkFromMixerSamples(const void* bytes, std::size_t length) {
    if (length == 0) return nullptr;
    auto* copy = static_cast<Uint8*>(SDL_malloc(length));
    if (!copy) return nullptr;
    std::memcpy(copy, bytes, length);
    return OwningChunk(copy, length);
}

void FreeChunk(Mix_Chunk* chunk) {
    if (!chunk) return;
    if (const MixerLibrary* mixer = LoadedMixer()) {
        mixer->freeChunk(chunk);
        return;
    }
    if (chunk->allocated) SDL_free(chunk->abuf);
    SDL_free(chunk);
}

}  // namespace engine
