#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <utility>

#include "engine/audio/MixerChunks.h"
#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds)
    : name_(std::move(name)), chunk_(chunk), length_(lengthSeconds) {}

AudioClip::AudioClip(std::string name, Mix_Music* stream, float lengthSeconds)
    : name_(std::move(name)), stream_(stream), length_(lengthSeconds) {}

AudioClip::AudioClip(std::string name, std::future<DecodedChunk> decoding, std::filesystem::path file)
    : name_(std::move(name)), decoding_(std::move(decoding)), file_(std::move(file)), length_(0.0f) {}

void AudioClip::TakeDecoded() const {
    DecodedChunk decoded = decoding_.get();
    chunk_ = decoded.chunk;
    if (chunk_) {
        length_ = ChunkSeconds(*chunk_);
    } else {
        LogError("Audio: cannot decode " + file_.string() + " (" + decoded.error + "); '" + name_ +
                 "' stays silent");
    }
}

AudioClip::~AudioClip() {
    Settle();
    if (chunk_) Mix_FreeChunk(chunk_);
    if (stream_) Mix_FreeMusic(stream_);
}

}  // namespace engine
