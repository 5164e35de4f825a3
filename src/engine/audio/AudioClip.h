#pragma once

#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// A sound shared by every source that plays it: either decoded in full (a chunk, for effects that
// overlap) or streamed from its file while it plays (music, decoded a buffer at a time). A clip whose
// file was missing or broken has neither: playing it is silent and does nothing else, so the game goes on
// without the sound.
class AudioClip {
public:
    // Takes ownership of `chunk` (may be null for a silent clip).
    AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds);
    // Takes ownership of `stream` (may be null for a silent clip).
    AudioClip(std::string name, Mix_Music* stream, float lengthSeconds);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    // Frees the samples or the stream through the mixer, which first halts whatever still plays them
    // (under the audio lock), so the mixing thread never reads freed memory.
    ~AudioClip();

    const std::string& name() const { return name_; }
    Mix_Chunk* chunk() const { return chunk_; }
    Mix_Music* stream() const { return stream_; }
    float length() const { return length_; }
    bool IsSilent() const { return chunk_ == nullptr && stream_ == nullptr; }

private:
    std::string name_;
    Mix_Chunk* chunk_ = nullptr;
    Mix_Music* stream_ = nullptr;
    float length_;
};

}  // namespace engine
