#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// What a download ended with. `error` is empty on success; otherwise it holds the text to log: the
// transfer's own message, or the server's status when it was not a success.
struct DownloadResult {
    std::string url;
    std::vector<std::uint8_t> data;
    long status = 0;
    std::string error;

    bool Ok() const { return error.empty(); }
};

// Fetches the bytes behind an address (pictures, clips). The result is handed to the callback on the
// main thread when the engine drains its queue, never inside Get; an absent callback is skipped.
// Downloads still running when the downloader is destroyed are dropped without a callback.
class Downloader {
public:
    using Callback = std::function<void(const DownloadResult&)>;

    virtual ~Downloader() = default;
    virtual void Get(std::string url, Callback onDone) = 0;
};

}  // namespace engine
