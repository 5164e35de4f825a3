#include "engine/audio/MixerChunks.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace {

// Silent frames of the sound's own format put after it; more than the resampler ever holds back.
constexpr int kFlushFrames = 4096;

// A chunk made by Mix_QuickLoad_RAW over `samples`, which it then owns (freeing the chunk frees them).
Mix_Chunk* OwningChunk(Uint8* samples, std::size_t length) {
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples, static_cast<Uint32>(length));
    if (!chunk) {
        SDL_free(samples);
        return nullptr;
    }
    chunk->allocated = 1;
    return chunk;
}

}  // namespace

Mix_Chunk* LoadWaveChunk(const std::filesystem::path& file, std::string& error) {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels)) {
        error = "the mixer is closed";
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* wave = nullptr;
    Uint32 waveLength = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &wave, &waveLength)) {
        error = SDL_GetError();
        return nullptr;
    }
    const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> waveOwner(wave, &SDL_FreeWAV);
    const std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> stream(
        SDL_NewAudioStream(spec.format, spec.channels, static_cast<int>(spec.freq), format,
                           static_cast<Uint8>(channels), rate),
        &SDL_FreeAudioStream);
    if (!stream || SDL_AudioStreamPut(stream.get(), wave, static_cast<int>(waveLength)) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The stream's resampler keeps the last stretch of its input back even when flushed: silence after
    // the sound pushes all of it through, and the samples past the sound's own length are left behind.
    const int sourceFrameBytes = spec.channels * static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8);
    const std::vector<Uint8> silence(static_cast<std::size_t>(kFlushFrames * sourceFrameBytes),
                                     spec.format == AUDIO_U8 ? 0x80 : 0x00);
    if (SDL_AudioStreamPut(stream.get(), silence.data(), static_cast<int>(silence.size())) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    const double sourceFrames =
        sourceFrameBytes > 0 ? static_cast<double>(waveLength) / sourceFrameBytes : 0.0;
    const auto frames = static_cast<std::size_t>(std::lround(sourceFrames * rate / spec.freq));
    const std::size_t length =
        std::min(frames * static_cast<std::size_t>(frameBytes),
                 static_cast<std::size_t>(std::max(SDL_AudioStreamAvailable(stream.get()), 0)));
    if (length == 0) {
        error = "no samples";
        return nullptr;
    }
    auto* samples = static_cast<Uint8*>(SDL_malloc(length));
    if (!samples) {
        error = "out of memory";
        return nullptr;
    }
    const int converted = SDL_AudioStreamGet(stream.get(), samples, static_cast<int>(length));
    if (converted <= 0) {
        SDL_free(samples);
        error = converted < 0 ? SDL_GetError() : "no samples";
        return nullptr;
    }
    Mix_Chunk* chunk = OwningChunk(samples, static_cast<std::size_t>(converted));
    if (!chunk) error = Mix_GetError();
    return chunk;
}

Mix_Chunk* ChunkFromMixerSamples(const void* bytes, std::size_t length) {
    if (length == 0) return nullptr;
    auto* copy = static_cast<Uint8*>(SDL_malloc(length));
    if (!copy) return nullptr;
    std::memcpy(copy, bytes, length);
    return OwningChunk(copy, length);
}

}  // namespace engine
