#pragma once

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "platform/ads/VastMacros.h"

namespace platform::ads {

// Tells ad servers what happened: each address is requested by GET on the HTTP client's worker with
// its macros filled, and the reply is ignored, so tracking never holds up a frame or the advert. Only
// web addresses are requested: a document read from the game's own files has nobody to tell, and an
// advert must not make the game read files.
class AdTracker {
public:
    static constexpr std::chrono::milliseconds kTimeout{5000};

    explicit AdTracker(std::shared_ptr<engine::HttpClient> http);

    // `macros` without a cache buster or a time get fresh ones.
    void Ping(const std::vector<std::string>& addresses, VastMacros macros);

private:
    std::shared_ptr<engine::HttpClient> http_;
    std::mt19937 random_;
};

// Whether `address` is an http:// or https:// address.
bool IsWebAddress(const std::string& address);

}  // namespace platform::ads
