#pragma once

#include <optional>
#include <string_view>

#include "platform/ads/VastDocument.h"
#include "platform/ads/VastError.h"

namespace platform::ads {

// Reads IAB VAST documents (versions 2 to 4) with tinyxml2. Elements are found by name in any order and
// namespace prefixes are ignored, so a document that a strict schema would refuse for order alone still
// plays; what an advert cannot do without (a parseable document, the VAST root, an InLine's duration, a
// Wrapper's next address) is refused with the VAST error code for it.
class VastReader {
public:
    // Throws VastError: XmlParsing for text that is not XML, SchemaValidation for a document that is not
    // VAST or lacks what an ad needs, VersionNotSupported for a version this reader does not know.
    static VastDocument Read(std::string_view xml);

    // "HH:MM:SS" or "HH:MM:SS.mmm" in seconds; empty when `text` is neither.
    static std::optional<double> ParseTime(std::string_view text);
};

}  // namespace platform::ads
