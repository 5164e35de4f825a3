#pragma once

#include <optional>
#include <string>

#include "platform/ads/VastError.h"

namespace platform::ads {

// The values of the VAST macros this network fills in before it requests a tracking or error address.
// A macro it has no value for is left as written, which a server reads as "unknown".
struct VastMacros {
    std::optional<VastErrorCode> errorCode;
    // Where playback stood, in seconds; none before the clip started.
    std::optional<double> adPlayhead;
    // An eight-digit number that keeps caches from answering in the server's place.
    std::string cacheBusting;
    // The time of the request, ISO 8601 in UTC.
    std::string timestamp;

    // Fills [ERRORCODE], [ADPLAYHEAD], [CACHEBUSTING] and [TIMESTAMP] in `address`, URL-encoded.
    std::string Fill(const std::string& address) const;
};

}  // namespace platform::ads
