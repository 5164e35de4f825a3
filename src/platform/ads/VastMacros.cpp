#include "platform/ads/VastMacros.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace platform::ads {

namespace {

// Percent-encodes everything but the unreserved characters.
std::string Encode(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// HH:MM:SS.mmm, as VAST writes times.
std::string Playhead(double seconds) {
    const long long millis = std::llround(std::max(seconds, 0.0) * 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", millis / 3600000, millis / 60000 % 60,
                  millis / 1000 % 60, millis % 1000);
    return text;
}

void ReplaceAll(std::string& text, const std::string& macro, const std::string& value) {
    for (auto at = text.find(macro); at != std::string::npos; at = text.find(macro, at + value.size()))
        text.replace(at, macro.size(), value);
}

}  // namespace

std::string VastMacros::Fill(const std::string& address) const {
    std::vector<std::pair<std::string, std::string>> values;
    if (errorCode) values.emplace_back("[ERRORCODE]", std::to_string(static_cast<int>(*errorCode)));
    if (adPlayhead) values.emplace_back("[ADPLAYHEAD]", Encode(Playhead(*adPlayhead)));
    if (!cacheBusting.empty()) values.emplace_back("[CACHEBUSTING]", Encode(cacheBusting));
    if (!timestamp.empty()) values.emplace_back("[TIMESTAMP]", Encode(timestamp));
    std::string filled = address;
    for (const auto& [macro, value] : values) ReplaceAll(filled, macro, value);
    return filled;
}

}  // namespace platform::ads
