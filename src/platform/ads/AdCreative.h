#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::ads {

// A loaded advert: everything needed to play it at once, its clip already on disk, and every address
// to tell about it, those of each wrapper it came through included. Addresses are absolute.
struct AdCreative {
    std::string adId;
    std::string adSystem;
    std::string title;
    std::filesystem::path mediaFile;
    int width = 0;
    int height = 0;
    double durationSeconds = 0.0;
    // When the viewer may skip; none: only at the end.
    std::optional<double> skipOffsetSeconds;
    // Where a tap on the video leads; may be empty.
    std::string clickThrough;

    std::vector<std::string> impressions;
    std::vector<std::string> errors;
    std::vector<std::string> clickTracking;
    // Tracking addresses by VAST event name ("start", "firstQuartile", "skip", ...).
    std::multimap<std::string, std::string> events;
};

}  // namespace platform::ads
