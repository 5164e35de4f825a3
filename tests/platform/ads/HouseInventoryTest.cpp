/*
 * Checks the house adverts on disk in two ways: the XML documents against a hand-kept table of
 * schema rules, and the clip a document names against what that document says of it. Documents
 * lists the files, Read loads one, and Breaches parses the text and walks the tree twice, with
 * Check for structure and CheckValues for contents; both add to one list, which stays empty for a
 * good document. A parameterised suite feeds Breaches damaged copies to show that it notices. The
 * clip test goes through VastReader instead and opens the video with FFmpeg's libraries in
 * ProbeClip.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/VastReader.h"

namespace platform::ads {
namespace {

namespace fs = std::filesystem;

const fs::path kInventory = fs::path(PILLARHOP_ASSETS_DIR) / "ads";

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the line
// endings as stored, which matters to the replacement below that spans a line break.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> Documents() {
    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(kInventory))
        if (entry.path().extension() == ".xml") documents.push_back(entry.path());
    // Directory iteration has no promised order; sorting lets the names be compared with a fixed
    // list and keeps failures in a steady order.
    std::sort(documents.begin(), documents.end());
    return documents;
}

// The rules of the IAB's VAST 4.2 schema for the elements a linear InLine advert uses: each element's
// children as the schema's sequence (name, fewest, most; -1 for unbounded), its allowed and required
// attributes, and the elements that hold text only. A checker rather than the schema itself, which this
// build cannot fetch; it refuses what the schema refuses for these elements.
struct Child {
    const char* name;
    int fewest;
    int most;
};
struct ElementRule {
    // Check moves through this list forwards only, so the order is part of the rule. An empty list
    // marks an element that may hold text but no elements.
    std::vector<Child> sequence;
    std::set<std::string> attributes;
    // Each name here must be in `attributes` too: Check tests the two sets separately, so a name
    // held only here would be refused when present and reported when absent.
    std::set<std::string> required;
};

// The table is built on the first call and shared by later ones, so the references and iterators
// Check takes from it stay valid. Some names, such as Icons and Pricing, stand in a parent's
// sequence without an entry of their own; the parent accepts their place, but the visit to the
// element itself then reports it.
const std::map<std::string, ElementRule>& Rules() {
    static const std::map<std::string, ElementRule> rules = {
        {"VAST", {{{"Ad", 0, -1}, {"Error", 0, -1}}, {"version", "xmlns"}, {"version"}}},
        {"Ad", {{{"InLine", 1, 1}}, {"id", "sequence", "conditionalAd", "adType"}, {}}},
        {"InLine",
         {{{"AdSystem", 1, 1},
           {"Error", 0, -1},
           {"Extensions", 0, 1},
           {"Impression", 1, -1},
           {"Pricing", 0, 1},
           {"ViewableImpression", 0, 1},
           {"AdServingId", 1, 1},
           {"AdTitle", 1, 1},
           {"AdVerifications", 0, 1},
           {"Advertiser", 0, 1},
           {"Category", 0, -1},
           {"Creatives", 1, 1},
           {"Description", 0, 1},
           {"Expires", 0, 1},
           {"Survey", 0, 1}},
          {},
          {}}},
        {"Creatives", {{{"Creative", 1, -1}}, {}, {}}},
        {"Creative",
         {{{"CompanionAds", 0, 1},
           {"CreativeExtensions", 0, 1},
           {"Linear", 0, 1},
           {"NonLinearAds", 0, 1},
           {"UniversalAdId", 1, -1}},
          {"id", "sequence", "adId", "apiFramework"},
          {}}},
        {"Linear",
         {{{"Icons", 0, 1},
           {"TrackingEvents", 0, 1},
           {"AdParameters", 0, 1},
           {"Duration", 1, 1},
           {"MediaFiles", 1, 1},
           {"VideoClicks", 0, 1}},
          {"skipoffset"},
          {}}},
        {"TrackingEvents", {{{"Tracking", 0, -1}}, {}, {}}},
        {"MediaFiles",
         {{{"ClosedCaptionFiles", 0, 1},
           {"MediaFile", 1, -1},
           {"Mezzanine", 0, -1},
           {"InteractiveCreativeFile", 0, -1}},
          {},
          {}}},
        {"VideoClicks", {{{"ClickThrough", 0, 1}, {"ClickTracking", 0, -1}, {"CustomClick", 0, -1}}, {}, {}}},
        {"AdSystem", {{}, {"version"}, {}}},
        {"Error", {{}, {}, {}}},
        {"Impression", {{}, {"id"}, {}}},
        {"AdServingId", {{}, {}, {}}},
        {"AdTitle", {{}, {}, {}}},
        {"Description", {{}, {}, {}}},
        {"UniversalAdId", {{}, {"idRegistry"}, {"idRegistry"}}},
        {"Duration", {{}, {}, {}}},
        {"Tracking", {{}, {"event", "offset"}, {"event"}}},
        {"MediaFile",
         {{},
          {"delivery", "type", "width", "height", "codec", "id", "bitrate", "minBitrate", "maxBitrate",
           "scalable", "maintainAspectRatio", "fileSize", "mediaType", "apiFramework"},
          {"delivery", "type", "width", "height"}}},
        {"ClickThrough", {{}, {"id"}, {}}},
        {"ClickTracking", {{}, {"id"}, {}}},
    };
    return rules;
}

// Matched exactly, letter case included, against the event attribute of a Tracking element.
const std::set<std::string> kTrackingEvents = {"mute",
                                               "unmute",
                                               "pause",
                                               "resume",
                                               "rewind",
                                               "skip",
                                               "playerExpand",
                                               "playerCollapse",
                                               "loaded",
                                               "start",
                                               "firstQuartile",
                                               "midpoint",
                                               "thirdQuartile",
                                               "complete",
                                               "progress",
                                               "closeLinear",
                                               "creativeView",
                                               "acceptInvitation",
                                               "adExpand",
                                               "adCollapse",
                                               "minimize",
                                               "close",
                                               "overlayViewDuration",
                                               "otherAdInteraction",
                                               "interactiveStart",
                                               "notUsed"};

// Joins the element's own text and CDATA pieces, leaving out text inside child elements, and trims
// the ends. For "\n clip.mp4 \n" the first kept character is at 2 and the last at 9, so 9 - 2 + 1
// = 8 characters are returned.
std::string TextOf(const tinyxml2::XMLElement& element) {
    std::string text;
    for (const tinyxml2::XMLNode* node = element.FirstChild(); node; node = node->NextSibling())
        if (const auto* piece = node->ToText()) text += piece->Value();
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text that is missing or all whitespace has no first character to keep; it must end here,
    // since npos is no valid start for substr.
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Every breach of the rules in the element and below it, each as one line.
void Check(const tinyxml2::XMLElement& element, const std::string& where,
           std::vector<std::string>& breaches) {
    // tinyxml2 does not resolve namespaces, so a prefix is part of the name: "v:Ad" would not find
    // the rule for "Ad".
    const std::string name = element.Name();
    const std::string at = where + "/" + name;
    const auto rule = Rules().find(name);
    // Without a rule there is nothing to judge the contents by, so the element gives one breach
    // and its subtree is not entered.
    if (rule == Rules().end()) {
        breaches.push_back(at + ": not an element this advert may hold");
        return;
    }
    for (const auto* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        if (!rule->second.attributes.contains(attribute->Name()))
            breaches.push_back(at + ": attribute '" + attribute->Name() + "' is not allowed");
    for (const std::string& required : rule->second.required)
        if (!element.Attribute(required.c_str()))
            breaches.push_back(at + ": attribute '" + required.c_str() + "' missing");

    const auto& sequence = rule->second.sequence;
    if (sequence.empty()) {
        if (element.FirstChildElement()) breaches.push_back(at + ": holds elements but may hold only text");
        return;
    }
    if (!TextOf(element).empty()) breaches.push_back(at + ": holds text between its elements");
    // `slot` is the place in the sequence and `count` the number of children matched there so far.
    // The slot never moves back, which is how a wrong order is found.
    std::size_t slot = 0;
    int count = 0;
    for (const auto* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Moves on to the slot that bears the child's name and reports each slot left behind short
        // of its minimum. With AdTitle before AdServingId, the walk passes AdServingId at count 0
        // and reports it; the late AdServingId then finds no slot ahead and runs off the end.
        while (slot < sequence.size() && sequence[slot].name != std::string(child->Name())) {
            if (count < sequence[slot].fewest)
                breaches.push_back(at + ": " + sequence[slot].name + " missing or out of order");
            ++slot;
            count = 0;
        }
        // With the sequence used up no later sibling could match either, so the walk stops after
        // one report.
        if (slot == sequence.size()) {
            breaches.push_back(at + ": " + child->Name() + " out of order or not allowed here");
            return;
        }
        // The count rises before the limit is looked at, so unbounded slots are counted for their
        // minimum as well. The test for `most >= 0` keeps -1 from being read as a limit that every
        // child exceeds.
        if (++count > sequence[slot].most && sequence[slot].most >= 0)
            breaches.push_back(at + ": too many " + sequence[slot].name);
        Check(*child, at, breaches);
    }
    // The current slot is judged with the count it has reached and the later ones with 0. A Linear
    // that ends after its Duration passes that slot with 1 and is then reported for MediaFiles,
    // which needs 1 and has 0.
    for (; slot < sequence.size(); ++slot, count = 0)
        if (count < sequence[slot].fewest) breaches.push_back(at + ": " + sequence[slot].name + " missing");
}

// The value rules: the version, the time and offset forms, events, delivery, sizes, non-empty addresses.
void CheckValues(const tinyxml2::XMLElement& element, std::vector<std::string>& breaches) {
    // regex_match must cover the whole text, so "8 seconds" fails. A Duration may have a fraction
    // of any length, while a skipoffset takes exactly three decimals or none, or one to three
    // digits and a percent sign.
    static const std::regex time(R"(\d\d:\d\d:\d\d(\.\d+)?)");
    static const std::regex offset(R"(\d\d:\d\d:\d\d(\.\d{3})?|\d{1,3}%)");
    const std::string name = element.Name();
    const std::string text = TextOf(element);
    if (name == "VAST") {
        // Given a value, Attribute returns null both when the attribute is absent and when it
        // differs, so one test covers both.
        if (element.Attribute("version", "4.2") == nullptr) breaches.emplace_back("VAST version is not 4.2");
        if (element.Attribute("xmlns", "http://www.iab.com/VAST") == nullptr)
            breaches.emplace_back("VAST is not in the IAB's namespace");
    }
    if (name == "Duration" && !std::regex_match(text, time)) breaches.push_back("Duration '" + text + "'");
    // Presence is tested first because this walk also runs on documents that Check has faulted,
    // and a null pointer must not reach the regex. Only VAST, MediaFile and the text rules treat
    // absence as a breach here.
    if (name == "Linear" && element.Attribute("skipoffset") &&
        !std::regex_match(element.Attribute("skipoffset"), offset))
        breaches.emplace_back("skipoffset is neither a time nor a percentage");
    if (name == "Tracking" && element.Attribute("event") &&
        !kTrackingEvents.contains(element.Attribute("event")))
        breaches.push_back(std::string("unknown tracking event ") + element.Attribute("event"));
    if (name == "MediaFile") {
        const char* delivery = element.Attribute("delivery");
        if (!delivery || (std::string(delivery) != "progressive" && std::string(delivery) != "streaming"))
            breaches.emplace_back("MediaFile delivery");
        // IntAttribute gives 0 for a missing or unreadable number, so those fail along with zero
        // and negative sizes.
        if (element.IntAttribute("width") <= 0 || element.IntAttribute("height") <= 0)
            breaches.emplace_back("MediaFile size");
    }
    // Duration is left out because empty text already fails its time pattern.
    static const std::set<std::string> kAddresses = {
        "Error",         "Impression", "Tracking",    "MediaFile", "ClickThrough",
        "ClickTracking", "AdSystem",   "AdServingId", "AdTitle",   "UniversalAdId"};
    if (kAddresses.contains(name) && text.empty()) breaches.push_back(name + " is empty");
    for (const auto* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        CheckValues(*child, breaches);
}

// Text that does not parse comes back as a single breach, so callers need only ask whether the
// list is empty. The breaches are strings of their own and outlive the parsed document.
std::vector<std::string> Breaches(const std::string& xml) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        return {std::string("not XML: ") + document.ErrorStr()};
    std::vector<std::string> breaches;
    Check(*document.RootElement(), "", breaches);
    // Runs even when Check found something, so one mistake may be listed twice: a MediaFile
    // without width is reported for the missing attribute and again for its size.
    CheckValues(*document.RootElement(), breaches);
    return breaches;
}

// The comparison is exact and in sorted order, so adding or removing an XML document in the folder
// means changing this list.
TEST(HouseInventoryTest, HoldsAnAdvertForEachPromotedGameAndForTheBottles) {
    std::vector<std::string> names;
    for (const auto& document : Documents()) names.push_back(document.stem().string());
    EXPECT_EQ(names, (std::vector<std::string>{"bottles", "bubble_bay", "neon_dash", "sky_stack"}));
}

TEST(HouseInventoryTest, EveryDocumentKeepsTheRulesOfTheVast42Schema) {
    for (const auto& document : Documents()) {
        const std::vector<std::string> breaches = Breaches(Read(document));
        EXPECT_TRUE(breaches.empty()) << document.filename() << ": " << ::testing::PrintToString(breaches);
    }
}

// Each change breaks one rule the schema holds; the checker must see it, or it proves nothing.
struct Breach {
    const char* name;
    // Must occur in sky_stack.xml character for character, spacing included; only its first
    // occurrence is replaced by `to`.
    const char* from;
    const char* to;
};

class HouseInventorySchemaRules : public ::testing::TestWithParam<Breach> {};

TEST_P(HouseInventorySchemaRules, CatchWhatTheSchemaRefuses) {
    std::string xml = Read(kInventory / "sky_stack.xml");
    // If the document is reworded and the text is no longer found, the case stops here with that
    // text instead of passing npos to replace, which would throw.
    const auto at = xml.find(GetParam().from);
    ASSERT_NE(at, std::string::npos) << GetParam().from;
    xml.replace(at, std::string(GetParam().from).size(), GetParam().to);
    EXPECT_FALSE(Breaches(xml).empty());
}

// The lambda turns each case's name into part of the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Documents, HouseInventorySchemaRules,
    ::testing::Values(
        Breach{"NoAdServingId", "<AdServingId>house-sky-stack</AdServingId>", ""},
        Breach{"NoImpression", "<Impression id=\"sky-stack\">", "<Description>"},
        Breach{"TitleBeforeServingId",
               "<AdServingId>house-sky-stack</AdServingId>\n      <AdTitle>Sky Stack</AdTitle>",
               "<AdTitle>Sky Stack</AdTitle><AdServingId>house-sky-stack</AdServingId>"},
        Breach{"UniversalAdIdBeforeLinear", "<Linear ",
               "<UniversalAdId idRegistry=\"unknown\">u</UniversalAdId><Linear "},
        Breach{"NoUniversalAdId", "<UniversalAdId idRegistry=\"unknown\">unknown</UniversalAdId>", ""},
        Breach{"NoIdRegistry", "<UniversalAdId idRegistry=\"unknown\">", "<UniversalAdId>"},
        Breach{"NoDuration", "<Duration>00:00:08.000</Duration>", ""},
        Breach{"UnknownEvent", "event=\"midpoint\"", "event=\"halfway\""},
        Breach{"BadDuration", "<Duration>00:00:08.000</Duration>", "<Duration>8 seconds</Duration>"},
        Breach{"MediaFileWithoutWidth", "width=\"360\" ", ""},
        Breach{"WrongVersion", "version=\"4.2\"", "version=\"4.0\""}),
    [](const ::testing::TestParamInfo<Breach>& info) { return info.param.name; });

// The defaults double as the answer for a clip that could not be read: empty codec names and zero
// sizes fail the expectations below.
struct Probe {
    double seconds = 0.0;
    int width = 0;
    int height = 0;
    std::string video;
    std::string audio;
    int audioChannels = 0;
};

// Reads the container's length and the parameters of its streams without decoding the clip for the
// caller. If there are several streams of one kind, the last one's values remain.
Probe ProbeClip(const fs::path& file) {
    Probe probe;
    AVFormatContext* context = nullptr;
    // A failed open leaves no context behind, so there is nothing to close on this path.
    if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) != 0) return probe;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        // The container's duration is counted in units of 1/AV_TIME_BASE second, so 8,000,000
        // becomes 8.0. The cast comes first to keep the fraction.
        probe.seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVCodecParameters* codec = context->streams[i]->codecpar;
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
                probe.video = avcodec_get_name(codec->codec_id);
                probe.width = codec->width;
                probe.height = codec->height;
            } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
                probe.audio = avcodec_get_name(codec->codec_id);
                probe.audioChannels = codec->ch_layout.nb_channels;
            }
        }
    }
    // Reached whether or not stream information was found, since the context is open in both
    // cases. The codec values are copied into `probe` before they go.
    avformat_close_input(&context);
    return probe;
}

TEST(HouseInventoryTest, EachClipIsAnH264AndAacClipOfItsDocumentsLengthAndSize) {
    for (const auto& document : Documents()) {
        const VastDocument vast = VastReader::Read(Read(document));
        // The assertions on the ads, the linear part and its media files guard the accesses that
        // follow them; an expectation would carry on into an empty container or optional.
        ASSERT_EQ(vast.ads.size(), 1u) << document;
        ASSERT_TRUE(vast.ads[0].linear) << document;
        const VastLinear& linear = *vast.ads[0].linear;
        ASSERT_EQ(linear.mediaFiles.size(), 1u) << document;
        const VastMediaFile& media = linear.mediaFiles[0];
        // The media address is taken as a path relative to the document's own folder.
        const Probe clip = ProbeClip(document.parent_path() / media.url);
        SCOPED_TRACE(media.url);
        EXPECT_EQ(clip.video, "h264");
        EXPECT_EQ(clip.audio, "aac") << "adverts have sound";
        EXPECT_GE(clip.audioChannels, 1);
        EXPECT_EQ(clip.width, media.width);
        EXPECT_EQ(clip.height, media.height);
        EXPECT_GE(linear.durationSeconds, 5.0);
        EXPECT_LE(linear.durationSeconds, 15.0);
        // Allows a tenth of a second either way: a document that says 8 s accepts a clip of 7.9 to
        // 8.1 s.
        EXPECT_NEAR(clip.seconds, linear.durationSeconds, 0.1);
        ASSERT_TRUE(linear.skipOffsetSeconds);
        // Strictly less, so the skip becomes available before the advert ends.
        EXPECT_LT(*linear.skipOffsetSeconds, linear.durationSeconds);
        EXPECT_LT(fs::file_size(document.parent_path() / media.url), 200u * 1024) << "keep the clips small";
        EXPECT_TRUE(linear.clickThrough.starts_with("https://")) << linear.clickThrough;
    }
}

}  // namespace
}  // namespace platform::ads
