/*
 * Turns the text of an advert document into plain structs: tinyxml2 builds a tree, Read checks its
 * root and version, and AdOf, LinearOf and TrackingOf copy the needed parts of each advert out of
 * it. The small helpers above them find children by local name and trim text. A missing necessary
 * part throws VastError and ends the reading of the whole document, while an empty address or an
 * unreadable skip offset is just left out. The result holds its own strings, so it outlives the
 * tree.
 */
#include "platform/ads/VastReader.h"

#include <tinyxml2.h>

#include <charconv>
#include <string>

namespace platform::ads {

namespace {

using tinyxml2::XMLElement;

// The view points into the parsed tree and is valid only as long as that tree. "vast:Ad" gives
// "Ad".
std::string_view LocalName(const XMLElement& element) {
    std::string_view name = element.Name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const XMLElement* Child(const XMLElement* parent, std::string_view name) {
    // A null parent gives null, so lookups can be nested without a check at each level.
    if (!parent) return nullptr;
    for (const XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
        if (LocalName(*child) == name) return child;
    return nullptr;
}

template <class Visit>
void EachChild(const XMLElement* parent, std::string_view name, Visit visit) {
    if (!parent) return;
    for (const XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
        if (LocalName(*child) == name) visit(*child);
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone ends here, so the search for the last character below is sure to find
    // one.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// All the text of an element (plain and CDATA pieces together), trimmed: addresses are often wrapped
// in CDATA with line breaks around it.
std::string Text(const XMLElement* element) {
    if (!element) return {};
    std::string text;
    // ToText gives null for comments and nested elements, so these add nothing to the text.
    for (const tinyxml2::XMLNode* node = element->FirstChild(); node; node = node->NextSibling())
        if (const auto* piece = node->ToText()) text += piece->Value();
    return std::string(Trim(text));
}

std::string Attribute(const XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    // A missing attribute and an empty one look the same to callers: both give an empty string.
    return value ? std::string(Trim(value)) : std::string();
}

void AddressesOf(const XMLElement* parent, std::string_view name, std::vector<std::string>& into) {
    EachChild(parent, name, [&](const XMLElement& element) {
        if (std::string url = Text(&element); !url.empty()) into.push_back(std::move(url));
    });
}

// A skip offset as a time or as a share of the duration ("25%").
std::optional<double> SkipOffset(const std::string& text, double duration) {
    if (text.empty()) return std::nullopt;
    if (text.back() == '%') {
        double percent = 0.0;
        // The number must fill everything before the percent sign, so "25 %" is refused. With a
        // duration of 30 seconds "25%" gives 7.5.
        const char* end = text.data() + text.size() - 1;
        const auto [at, error] = std::from_chars(text.data(), end, percent);
        // A share that is malformed or outside 0 to 100 gives no offset, which makes the advert
        // one that cannot be skipped, but does not refuse it.
        if (error != std::errc() || at != end || percent < 0.0 || percent > 100.0) return std::nullopt;
        return duration * percent / 100.0;
    }
    return VastReader::ParseTime(text);
}

VastLinearTracking TrackingOf(const XMLElement& linear) {
    VastLinearTracking tracking;
    EachChild(Child(&linear, "TrackingEvents"), "Tracking", [&](const XMLElement& element) {
        std::string event = Attribute(element, "event");
        std::string url = Text(&element);
        // A tracking entry needs both its event and its address. The same event may occur several
        // times, and the multimap keeps them all.
        if (!event.empty() && !url.empty()) tracking.events.emplace(std::move(event), std::move(url));
    });
    AddressesOf(Child(&linear, "VideoClicks"), "ClickTracking", tracking.clickTracking);
    return tracking;
}

VastLinear LinearOf(const XMLElement& element, bool inLine) {
    VastLinear linear;
    linear.tracking = TrackingOf(element);
    // A Wrapper's Linear only adds tracking, so it returns before the duration check that would
    // refuse it.
    if (!inLine) return linear;
    const std::string durationText = Text(Child(&element, "Duration"));
    // The duration is read before the skip offset because a percentage is resolved against it.
    const std::optional<double> duration = VastReader::ParseTime(durationText);
    if (!duration)
        throw VastError(VastErrorCode::SchemaValidation,
                        "a Linear has no valid Duration ('" + durationText + "')");
    linear.durationSeconds = *duration;
    linear.skipOffsetSeconds = SkipOffset(Attribute(element, "skipoffset"), *duration);
    EachChild(Child(&element, "MediaFiles"), "MediaFile", [&](const XMLElement& media) {
        VastMediaFile file;
        file.url = Text(&media);
        file.delivery = Attribute(media, "delivery");
        file.type = Attribute(media, "type");
        file.width = media.IntAttribute("width", 0);
        file.height = media.IntAttribute("height", 0);
        // A file without an address is dropped; one without a size stays, with 0 for the missing
        // number.
        if (!file.url.empty()) linear.mediaFiles.push_back(std::move(file));
    });
    linear.clickThrough = Text(Child(Child(&element, "VideoClicks"), "ClickThrough"));
    return linear;
}

VastAd AdOf(const XMLElement& adElement, const XMLElement& body, bool inLine) {
    VastAd ad;
    ad.kind = inLine ? VastAd::Kind::InLine : VastAd::Kind::Wrapper;
    ad.id = Attribute(adElement, "id");
    ad.adSystem = Text(Child(&body, "AdSystem"));
    ad.adTitle = Text(Child(&body, "AdTitle"));
    ad.adServingId = Text(Child(&body, "AdServingId"));
    AddressesOf(&body, "Impression", ad.impressions);
    AddressesOf(&body, "Error", ad.errors);
    EachChild(Child(&body, "Creatives"), "Creative", [&](const XMLElement& creative) {
        // The first Linear in document order wins. EachChild cannot be stopped, so later creatives
        // are passed over here. If no creative has one, `linear` stays empty, for an InLine too.
        if (ad.linear) return;
        if (const XMLElement* linear = Child(&creative, "Linear")) ad.linear = LinearOf(*linear, inLine);
    });
    if (!inLine) {
        ad.adTagUri = Text(Child(&body, "VASTAdTagURI"));
        if (ad.adTagUri.empty())
            throw VastError(VastErrorCode::SchemaValidation, "a Wrapper ad has no VASTAdTagURI");
    }
    return ad;
}

}  // namespace

std::optional<double> VastReader::ParseTime(std::string_view text) {
    text = Trim(text);
    double parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto colon = text.find(':');
        // The first two rounds need a colon and the last must have none: "10:30" fails in the
        // second round, "1:2:3:4" in the third.
        if ((i < 2) == (colon == std::string_view::npos)) return std::nullopt;
        const std::string_view piece = i < 2 ? text.substr(0, colon) : text;
        // from_chars would accept a leading minus, so signs are refused before it runs.
        if (piece.empty() || piece.front() == '-' || piece.front() == '+') return std::nullopt;
        const auto [at, error] = std::from_chars(piece.data(), piece.data() + piece.size(), parts[i]);
        if (error != std::errc() || at != piece.data() + piece.size()) return std::nullopt;
        if (i < 2) text.remove_prefix(colon + 1);
    }
    // Only minutes and seconds are limited; hours may exceed 24. "00:01:30.5" gives 90.5,
    // "00:60:00" gives nothing.
    if (parts[1] >= 60.0 || parts[2] >= 60.0) return std::nullopt;
    return parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
}

VastDocument VastReader::Read(std::string_view xml) {
    tinyxml2::XMLDocument parsed;
    if (parsed.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        throw VastError(VastErrorCode::XmlParsing, std::string("not well-formed XML: ") + parsed.ErrorStr());
    const XMLElement* root = parsed.RootElement();
    if (!root || LocalName(*root) != "VAST")
        throw VastError(VastErrorCode::SchemaValidation, "the document's root is not VAST");
    VastDocument document;
    document.version = Attribute(*root, "version");
    // Only the major version counts, and it must be one digit: "3" and "4.2" pass, "40" does not.
    // A missing version becomes a zero character and is refused by the same test.
    const char major = document.version.empty() ? '\0' : document.version.front();
    if (major < '2' || major > '4' || (document.version.size() > 1 && document.version[1] != '.'))
        throw VastError(VastErrorCode::VersionNotSupported,
                        "VAST version '" + document.version + "' is not supported");
    AddressesOf(root, "Error", document.errors);
    EachChild(root, "Ad", [&](const XMLElement& ad) {
        // An Ad with both bodies is read as an InLine, and one with neither is skipped.
        if (const XMLElement* inLine = Child(&ad, "InLine")) {
            document.ads.push_back(AdOf(ad, *inLine, true));
        } else if (const XMLElement* wrapper = Child(&ad, "Wrapper")) {
            document.ads.push_back(AdOf(ad, *wrapper, false));
        }
    });
    return document;
}

}  // namespace platform::ads
