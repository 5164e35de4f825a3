#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/HttpDownloader.h"
#include "platform/ads/VastError.h"

namespace platform::ads {

// Puts an advert's clip on disk before the advert counts as loaded. A file:// address is used where it
// is, if it names a file under the game's own assets; a web address is downloaded once into the cache
// folder (a clip already there is used again), written whole before it is used, and the folder keeps at
// most `maxFiles` clips, the oldest going first.
class MediaCache {
public:
    struct Options {
        std::filesystem::path assetsDir;
        std::filesystem::path folder;
        std::size_t maxFiles = 16;
        std::chrono::milliseconds timeout{30000};
    };
    struct Result {
        std::optional<std::filesystem::path> file;
        // When there is no file: the VAST code to report and a text to log.
        VastErrorCode code = VastErrorCode::Undefined;
        std::string error;
    };
    using Callback = std::function<void(Result)>;

    MediaCache(std::shared_ptr<engine::HttpClient> http, Options options);

    // Answers on the main thread; at once for a file of the assets, after the download otherwise.
    // A cache dropped before a download ends drops its answer.
    void Fetch(const std::string& address, Callback onDone);

    // The file a web address is kept in.
    std::filesystem::path CachedFile(const std::string& address) const;

private:
    Result Store(const std::string& address, const engine::DownloadResult& download) const;
    void Trim(const std::filesystem::path& keep) const;

    engine::HttpDownloader downloader_;
    const Options options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ads
