#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

struct Mix_Chunk;

namespace engine {

// A sound decoded in full, or why it could not be.
struct DecodedChunk {
    Mix_Chunk* chunk = nullptr;
    std::string error;
};

// Decodes sound files into mixer chunks on a thread of its own, one after another in the order asked,
// so the few milliseconds of resampling the game's effects take overlap the rest of the start-up instead
// of adding to it. The thread starts with the first file and ends with the decoder, after the files
// already asked for.
class ChunkDecoder {
public:
    ChunkDecoder() = default;
    ChunkDecoder(const ChunkDecoder&) = delete;
    ChunkDecoder& operator=(const ChunkDecoder&) = delete;
    ~ChunkDecoder() { Finish(); }

    std::future<DecodedChunk> Decode(std::filesystem::path file);
    // Decodes what is still asked for and stops the thread; later files decode on the caller's thread.
    void Finish();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<DecodedChunk()>> waiting_;
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace engine
