#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::ads {

// One IAB VAST document as the house-ad network reads it: only what a linear video advert needs.
// Addresses are kept as written (trimmed); they may be relative to the document's own address.

// One `MediaFile` of a `Linear`.
struct VastMediaFile {
    std::string url;
    std::string delivery;
    std::string type;
    int width = 0;
    int height = 0;
};

// The tracking of a linear creative: `Tracking` addresses by event name, and `ClickTracking`.
struct VastLinearTracking {
    std::multimap<std::string, std::string> events;
    std::vector<std::string> clickTracking;
};

// A `Linear` creative. The skip offset is resolved to seconds (a percentage of the duration included);
// none means the advert cannot be skipped.
struct VastLinear {
    double durationSeconds = 0.0;
    std::optional<double> skipOffsetSeconds;
    std::vector<VastMediaFile> mediaFiles;
    std::string clickThrough;
    VastLinearTracking tracking;
};

// What an `InLine` or a `Wrapper` ad carries. An InLine has its linear creative; a Wrapper names the
// document to read next (`adTagUri`), and its `Linear`, when it has one, holds only tracking to add.
struct VastAd {
    enum class Kind { InLine, Wrapper };

    Kind kind = Kind::InLine;
    std::string id;
    std::string adSystem;
    std::string adTitle;
    std::string adServingId;
    std::vector<std::string> impressions;
    std::vector<std::string> errors;
    std::optional<VastLinear> linear;
    std::string adTagUri;
};

// The whole document: its ads in document order, and the root `Error` addresses of a document with no ad.
struct VastDocument {
    std::string version;
    std::vector<VastAd> ads;
    std::vector<std::string> errors;
};

}  // namespace platform::ads
