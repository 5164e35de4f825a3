#pragma once

#include <string>

struct Mix_Chunk;

namespace engine {

// A decoded sound, shared by every source that plays it. A clip whose file was missing or broken has no
// samples: playing it is silent and does nothing else, so the game goes on without the sound.
class AudioClip {
public:
    // Takes ownership of `chunk` (may be null for a silent clip).
    AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    // Frees the samples through the mixer, which first halts any channel still playing them (under the
    // audio lock), so the mixing thread never reads freed memory.
    ~AudioClip();

    const std::string& name() const { return name_; }
    Mix_Chunk* chunk() const { return chunk_; }
    float length() const { return length_; }
    bool IsSilent() const { return chunk_ == nullptr; }

private:
    std::string name_;
    Mix_Chunk* chunk_;
    float length_;
};

}  // namespace engine
