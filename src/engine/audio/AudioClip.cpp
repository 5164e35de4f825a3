#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds)
    : name_(std::move(name)), chunk_(chunk), length_(lengthSeconds) {}

AudioClip::AudioClip(std::string name, Mix_Music* stream, float lengthSeconds)
    : name_(std::move(name)), stream_(stream), length_(lengthSeconds) {}

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_);
    if (stream_) Mix_FreeMusic(stream_);
}

}  // namespace engine
