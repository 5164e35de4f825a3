/*
 * Holds one sound, starting out as ready samples, as samples still being decoded, or as a file to
 * be streamed once the mixer is open. Questions about a clip still decoding pass through Settle
 * into TakeDecoded, which turns the pending result into a chunk and a length.
 */
#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <utility>

#include "engine/audio/MixerChunks.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds)
    : name_(std::move(name)), chunk_(chunk), length_(lengthSeconds) {}

AudioClip::AudioClip(std::string name, Streamed streamed)
    : name_(std::move(name)), file_(std::move(streamed.file)), streamWaiting_(true), length_(0.0f) {}

AudioClip::AudioClip(std::string name, std::future<DecodedChunk> decoding, std::filesystem::path file)
    : name_(std::move(name)), decoding_(std::move(decoding)), file_(std::move(file)), length_(0.0f) {}

void AudioClip::TakeDecoded() const {
    // get() blocks until the decoder is done and leaves the future invalid, so Settle comes here
    // once at most.
    DecodedChunk decoded = decoding_.get();
    chunk_ = decoded.chunk;
    if (chunk_) {
        length_ = ChunkSeconds(*chunk_);
    } else {
        LogError("Audio: cannot decode " + file_.string() + " (" + decoded.error + "); '" + name_ +
                 "' stays silent");
    }
}

void AudioClip::SetStream(Mix_Music* stream, float lengthSeconds) {
    stream_ = stream;
    // With the flag down, a null stream makes IsStream false, and the clip turns silent.
    streamWaiting_ = false;
    length_ = stream ? lengthSeconds : 0.0f;
}

AudioClip::~AudioClip() {
    // A chunk still being decoded must be taken first, or nothing would free it.
    Settle();
    FreeChunk(chunk_);
    // A stream was opened by the loaded mixer.
    if (stream_) LoadedMixer()->freeMusic(stream_);
}

}  // namespace engine
