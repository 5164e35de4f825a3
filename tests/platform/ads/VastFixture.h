#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform::ads::testing {

// The events a test advert tracks, each at `<trackBase>/<ad id>/<event>`.
inline const std::vector<std::string> kTrackedEvents = {"impression", "start",         "firstQuartile",
                                                        "midpoint",   "thirdQuartile", "complete",
                                                        "skip",       "closeLinear",   "click"};

// A small real clip (H.264 in MP4) from the game's assets: by default a promotion clip (5 s, no sound).
inline std::string ClipBytes(const std::string& asset = "clips/promo_1.mp4") {
    std::ifstream file(std::filesystem::path(PILLARHOP_ASSETS_DIR) / asset, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A VAST 4.2 InLine ad in the schema's order, tracking every event of kTrackedEvents and its errors at
// `<trackBase>/<id>/error?code=[ERRORCODE]`.
// `skipOffset` is the Linear's skipoffset attribute; empty: not skippable.
inline std::string InLineVast(const std::string& id, const std::string& media, const std::string& trackBase,
                              const std::string& mediaType = "video/mp4", const std::string& skipOffset = "",
                              const std::string& duration = "00:00:08.000") {
    const auto at = [&](const std::string& event) { return trackBase + "/" + id + "/" + event; };
    std::string tracking;
    for (const std::string& event : kTrackedEvents)
        if (event != "impression" && event != "click")
            tracking += "<Tracking event=\"" + event + "\"><![CDATA[" + at(event) + "]]></Tracking>";
    const std::string skip = skipOffset.empty() ? "" : " skipoffset=\"" + skipOffset + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAST version=\"4.2\" "
           "xmlns=\"http://www.iab.com/VAST\">"
           "<Ad id=\"" +
           id +
           "\"><InLine><AdSystem>Test</AdSystem>"
           "<Error><![CDATA[" +
           at("error") +
           "?code=[ERRORCODE]]]></Error>"
           "<Impression id=\"i\"><![CDATA[" +
           at("impression") +
           "]]></Impression>"
           "<AdServingId>serving-" +
           id + "</AdServingId><AdTitle>" + id +
           "</AdTitle>"
           "<Creatives><Creative><Linear" +
           skip + "><TrackingEvents>" + tracking +
           "</TrackingEvents>"
           "<Duration>" +
           duration +
           "</Duration><MediaFiles>"
           "<MediaFile delivery=\"progressive\" type=\"" +
           mediaType +
           "\" width=\"320\" height=\"180\">"
           "<![CDATA[" +
           media +
           "]]></MediaFile></MediaFiles>"
           "<VideoClicks><ClickThrough><![CDATA[https://store.example/" +
           id +
           "]]></ClickThrough>"
           "<ClickTracking><![CDATA[" +
           at("click") +
           "]]></ClickTracking></VideoClicks></Linear>"
           "<UniversalAdId idRegistry=\"unknown\">unknown</UniversalAdId></Creative></Creatives>"
           "</InLine></Ad></VAST>";
}

// A VAST 4.2 Wrapper ad leading to `next`, with its own impression, start and complete tracking and
// error address, laid out as InLineVast's.
inline std::string WrapperVast(const std::string& id, const std::string& next, const std::string& trackBase) {
    const auto at = [&](const std::string& event) { return trackBase + "/" + id + "/" + event; };
    return "<VAST version=\"4.2\" xmlns=\"http://www.iab.com/VAST\"><Ad id=\"" + id +
           "\"><Wrapper>"
           "<Impression><![CDATA[" +
           at("impression") +
           "]]></Impression>"
           "<VASTAdTagURI><![CDATA[" +
           next +
           "]]></VASTAdTagURI><AdSystem>Test</AdSystem>"
           "<Error><![CDATA[" +
           at("error") +
           "?code=[ERRORCODE]]]></Error>"
           "<Creatives><Creative><Linear><TrackingEvents>"
           "<Tracking event=\"start\"><![CDATA[" +
           at("start") +
           "]]></Tracking>"
           "<Tracking event=\"complete\"><![CDATA[" +
           at("complete") +
           "]]></Tracking>"
           "</TrackingEvents></Linear></Creative></Creatives></Wrapper></Ad></VAST>";
}

// A house inventory in `assetsDir`: one document per id beside one clip they share, tracking on
// relative addresses (which resolve to files, and so are never requested).
inline void StockInventory(const std::filesystem::path& assetsDir, const std::vector<std::string>& ids) {
    WriteFile(assetsDir / "ads" / "clip.mp4", ClipBytes());
    for (const std::string& id : ids)
        WriteFile(assetsDir / "ads" / (id + ".xml"), InLineVast(id, "clip.mp4", "track"));
}

}  // namespace platform::ads::testing
