#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"

namespace engine {

// What a download ended with. `error` is empty on success; otherwise it holds the text to log: the
// transfer's own message, or the server's error status.
struct DownloadResult {
    std::string url;
    std::vector<std::uint8_t> data;
    long status = 0;
    std::string error;

    bool Ok() const { return error.empty(); }
};

// Fetches http://, https:// and file:// addresses with libcurl on one worker thread that runs every
// transfer at once, so a slow server never holds up the frame or another download. Each result is
// handed to its callback on the main thread through the queue. Downloads still running when the
// downloader is destroyed are dropped without a callback.
class Downloader {
public:
    using Callback = std::function<void(const DownloadResult&)>;

    struct Options {
        std::chrono::milliseconds timeout{15000};
        // A reply larger than this is cut off and reported as an error rather than filling memory.
        std::size_t maxBytes = 64u << 20;
        // file:// addresses are read only from below this folder, so an address that came from a
        // service cannot make the game read other files; empty allows any file (tests, tools).
        std::filesystem::path fileRoot;
    };

    explicit Downloader(MainThreadQueue& queue) : Downloader(queue, Options{}) {}
    Downloader(MainThreadQueue& queue, Options options);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    void Get(std::string url, Callback onDone);

private:
    struct Transfer;

    void Run();
    void Start(std::unique_ptr<Transfer> transfer);
    bool FileAllowed(const std::string& url) const;
    void Finish(void* easy, int code);
    void Complete(std::unique_ptr<Transfer> transfer, std::string error);

    MainThreadQueue& queue_;
    const Options options_;
    // The libcurl multi handle (kept opaque so that includers need not see libcurl).
    void* multi_ = nullptr;

    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> requested_;
    bool stopping_ = false;

    // Worker thread only.
    std::map<void*, std::unique_ptr<Transfer>> running_;
    std::thread thread_;
};

}  // namespace engine
