#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "platform/ads/AdCreative.h"
#include "platform/ads/AdTracker.h"
#include "platform/ads/MediaCache.h"
#include "platform/ads/VastDocument.h"
#include "platform/ads/VastError.h"

namespace platform::ads {

// Loads one advert from the address of a VAST document: reads the document through the HTTP client,
// follows Wrapper ads (at most kMaxWrappers deep), takes the first ad of each document, picks its MP4
// clip and has the media cache put it on disk. The advert is loaded only then. Any failure on the way
// answers with its VAST code, after the `Error` addresses gathered so far were told it; an empty
// document (or one with only an `Error`) is no fill.
class AdLoader {
public:
    static constexpr int kMaxWrappers = 5;

    struct Options {
        std::chrono::milliseconds documentTimeout{5000};
        std::size_t maxDocumentBytes = 1u << 20;
    };
    struct Result {
        std::optional<AdCreative> creative;
        VastErrorCode code = VastErrorCode::Undefined;
        std::string error;
    };
    using Callback = std::function<void(Result)>;

    AdLoader(engine::MainThreadQueue& queue, std::shared_ptr<engine::HttpClient> http,
             std::shared_ptr<AdTracker> tracker, MediaCache& media, Options options);

    // Answers once, on the main thread, never inside Load. A loader dropped first drops its answers.
    void Load(const std::string& address, Callback onDone);
    // The same for a document among the game's own files, read from the disk at once: its address, which
    // the addresses inside it are resolved against, is made only when the answer is on the main thread,
    // so that the adverts read at start wait for no library of the web.
    void LoadFile(const std::filesystem::path& document, Callback onDone);

private:
    struct Chain;

    void Read(std::shared_ptr<Chain> chain, const std::string& address);
    void Take(std::shared_ptr<Chain> chain, const std::string& address, const engine::HttpResponse& reply);
    void Use(std::shared_ptr<Chain> chain, const std::string& address, const VastAd& ad);
    void Fail(const std::shared_ptr<Chain>& chain, VastErrorCode code, const std::string& error);

    engine::MainThreadQueue& queue_;
    std::shared_ptr<engine::HttpClient> http_;
    std::shared_ptr<AdTracker> tracker_;
    MediaCache& media_;
    const Options options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ads
