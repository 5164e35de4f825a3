#pragma once

#include <chrono>
#include <memory>

#include "engine/net/Downloader.h"
#include "engine/net/HttpClient.h"

namespace engine {

// Downloads over the HTTP client: a GET that follows redirects, where only a 2xx reply counts as the
// file; any other status is an error that names it.
class HttpDownloader : public Downloader {
public:
    struct Options {
        std::chrono::milliseconds timeout{15000};
    };

    explicit HttpDownloader(std::shared_ptr<HttpClient> client)
        : HttpDownloader(std::move(client), Options{}) {}
    HttpDownloader(std::shared_ptr<HttpClient> client, Options options);

    void Get(std::string url, Callback onDone) override;

private:
    std::shared_ptr<HttpClient> client_;
    const Options options_;
};

}  // namespace engine
