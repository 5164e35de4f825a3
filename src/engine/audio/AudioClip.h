#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "engine/audio/ChunkDecoder.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// A sound shared by every source that plays it: either decoded in full (a chunk, for effects that
// overlap) or streamed from its file while it plays (music, decoded a buffer at a time). A clip whose
// file was missing or broken has neither: playing it is silent and does nothing else, so the game goes on
// without the sound. A chunk may still be decoding elsewhere: the clip waits for it the first time it is
// asked about its sound, on the thread that asks (the game's), so it answers as if it had been decoded up
// front. A stream is opened by the device once the mixer is; until then it answers as a stream.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    // The file a stream is to be opened from.
    struct Streamed {
        std::filesystem::path file;
    };

    // Takes ownership of `chunk` (may be null for a silent clip).
    AudioClip(std::string name, Mix_Chunk* chunk, float lengthSeconds);
    // Takes ownership of the chunk `decoding` gives; one that failed is logged, naming `file`, when it is
    // waited for, and leaves the clip silent.
    AudioClip(std::string name, std::future<DecodedChunk> decoding, std::filesystem::path file);
    // A stream of `streamed.file`, not yet opened.
    AudioClip(std::string name, Streamed streamed);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    // Frees the samples or the stream through the mixer, which first halts whatever still plays them
    // (under the audio lock), so the mixing thread never reads freed memory.
    ~AudioClip();

    // Takes ownership of the opened `stream`, or leaves the clip silent when it is null.
    void SetStream(Mix_Music* stream, float lengthSeconds);

    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }
    Mix_Chunk* chunk() const {
        Settle();
        return chunk_;
    }
    Mix_Music* stream() const { return stream_; }
    float length() const {
        Settle();
        return length_;
    }
    // Streamed from its file, whether or not it is open yet.
    bool IsStream() const { return stream_ != nullptr || streamWaiting_; }
    bool IsSilent() const { return !IsStream() && chunk() == nullptr; }

private:
    // Takes the decoded chunk once it is there.
    void Settle() const {
        if (decoding_.valid()) TakeDecoded();
    }
    void TakeDecoded() const;

    std::string name_;
    mutable std::future<DecodedChunk> decoding_;
    std::filesystem::path file_;
    mutable Mix_Chunk* chunk_ = nullptr;
    Mix_Music* stream_ = nullptr;
    bool streamWaiting_ = false;
    mutable float length_;
};

}  // namespace engine
