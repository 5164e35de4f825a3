/*
 * Requests tracking addresses after filling their macros, without waiting for or reading a reply.
 * Ping settles the cache buster and the time once, then sends one request per web address, so the
 * addresses of one call share both values.
 */
#include "platform/ads/AdTracker.h"

#include <chrono>
#include <ctime>

namespace platform::ads {

namespace {

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is the part strftime cannot print; it is padded to three digits, so 7 ms ends
    // the text in .007Z.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

}  // namespace

bool IsWebAddress(const std::string& address) {
    return address.starts_with("http://") || address.starts_with("https://");
}

AdTracker::AdTracker(std::shared_ptr<engine::HttpClient> http)
    : http_(std::move(http)), random_(std::random_device{}()) {}

void AdTracker::Ping(const std::vector<std::string>& addresses, VastMacros macros) {
    // The remainder runs from 0 to 89999999, so the number has eight digits whatever is drawn.
    if (macros.cacheBusting.empty()) macros.cacheBusting = std::to_string(10000000 + random_() % 90000000);
    if (macros.timestamp.empty()) macros.timestamp = UtcNow();
    for (const std::string& address : addresses) {
        // Skips just this address; the rest of the list is still requested.
        if (!IsWebAddress(address)) continue;
        engine::HttpRequest request;
        request.url = macros.Fill(address);
        request.timeout = kTimeout;
        http_->Send(std::move(request), nullptr);
    }
}

}  // namespace platform::ads
