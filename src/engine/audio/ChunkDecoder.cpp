#include "engine/audio/ChunkDecoder.h"

#include <SDL.h>

#include <utility>

#include "engine/audio/MixerChunks.h"
#include "engine/audio/MixerLibrary.h"

namespace engine {

namespace {

DecodedChunk DecodeFile(const std::filesystem::path& file) {
    DecodedChunk decoded;
    if (file.extension() == ".wav") {
        decoded.chunk = LoadWaveChunk(file, decoded.error);
    } else if (const MixerLibrary* mixer = Mixer(decoded.error)) {
        // Other formats go through the mixer's own decoders, which need it open.
        decoded.chunk = mixer->loadWav(file.c_str());
        if (!decoded.chunk) decoded.error = SDL_GetError();
    }
    return decoded;
}

}  // namespace

std::future<DecodedChunk> ChunkDecoder::Decode(std::filesystem::path file) {
    std::packaged_task<DecodedChunk()> task([file = std::move(file)] { return DecodeFile(file); });
    std::future<DecodedChunk> decoded = task.get_future();
    std::unique_lock lock(mutex_);
    if (finishing_) {
        lock.unlock();
        task();
        return decoded;
    }
    waiting_.push_back(std::move(task));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
    return decoded;
}

void ChunkDecoder::Finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void ChunkDecoder::Run() {
    for (;;) {
        std::packaged_task<DecodedChunk()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !waiting_.empty(); });
            if (waiting_.empty()) break;
            task = std::move(waiting_.front());
            waiting_.pop_front();
        }
        task();
    }
    // SDL keeps an error text per thread that sets one (a file that would not decode); a thread SDL did
    // not start must hand it back itself.
    SDL_TLSCleanup();
}

}  // namespace engine
