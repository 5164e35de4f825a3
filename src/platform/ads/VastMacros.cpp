/*
 * Fills the macros of an address in two steps: it first lists the values that are present,
 * encoded, then writes each over all occurrences of its macro in a copy of the address.
 */
#include "platform/ads/VastMacros.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/net/PercentEncoding.h"

namespace platform::ads {

namespace {

// HH:MM:SS.mmm, as VAST writes times.
std::string Playhead(double seconds) {
    // Rounding to whole milliseconds comes before the split, so 59.9996 seconds becomes 60000 and
    // prints as 00:01:00.000. A negative time counts as zero.
    const long long millis = std::llround(std::max(seconds, 0.0) * 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", millis / 3600000, millis / 60000 % 60,
                  millis / 1000 % 60, millis % 1000);
    return text;
}

void ReplaceAll(std::string& text, const std::string& macro, const std::string& value) {
    // The search goes on behind the inserted value, so a value that held its own macro could not
    // loop.
    for (auto at = text.find(macro); at != std::string::npos; at = text.find(macro, at + value.size()))
        text.replace(at, macro.size(), value);
}

}  // namespace

std::string VastMacros::Fill(const std::string& address) const {
    std::vector<std::pair<std::string, std::string>> values;
    if (errorCode) values.emplace_back("[ERRORCODE]", std::to_string(static_cast<int>(*errorCode)));
    if (adPlayhead) values.emplace_back("[ADPLAYHEAD]", engine::PercentEncode(Playhead(*adPlayhead), "."));
    if (!cacheBusting.empty())
        values.emplace_back("[CACHEBUSTING]", engine::PercentEncode(cacheBusting, "."));
    if (!timestamp.empty()) values.emplace_back("[TIMESTAMP]", engine::PercentEncode(timestamp, "."));
    std::string filled = address;
    for (const auto& [macro, value] : values) ReplaceAll(filled, macro, value);
    return filled;
}

}  // namespace platform::ads
