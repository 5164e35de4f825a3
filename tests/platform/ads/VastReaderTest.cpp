/*
 * Pins down what VastReader accepts and what it refuses. The first tests read whole documents and
 * compare the resulting ads, addresses and times; a table of bad documents then checks that each
 * is refused with a VastError carrying the right code, and a table of texts checks ParseTime
 * alone. Together they show a reader that is lenient about order, prefixes and whitespace but
 * strict about the root, the version and the parts an ad cannot do without.
 */
#include "platform/ads/VastReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform::ads {
namespace {

// A document in the order players meet in the field rather than the schema's: Linear parts reversed,
// addresses in CDATA with line breaks, a namespace prefix, a percentage skip offset.
constexpr const char* kLooseInLine = R"(<?xml version="1.0" encoding="UTF-8"?>
<v:VAST xmlns:v="http://www.iab.com/VAST" version="4.2">
  <v:Ad id="ad-7">
    <v:InLine>
      <v:Creatives>
        <v:Creative>
          <v:Linear skipoffset="25%">
            <v:VideoClicks>
              <v:ClickTracking><![CDATA[ http://t/click ]]></v:ClickTracking>
              <v:ClickThrough>
                <![CDATA[https://store/app?id=1&x=2]]>
              </v:ClickThrough>
            </v:VideoClicks>
            <v:MediaFiles>
              <v:MediaFile delivery="progressive" type="video/mp4" width="360" height="640">
                <![CDATA[clip.mp4]]>
              </v:MediaFile>
            </v:MediaFiles>
            <v:Duration>00:00:12.000</v:Duration>
            <v:TrackingEvents>
              <v:Tracking event="start">http://t/start</v:Tracking>
              <v:Tracking event="start">http://t/start-2</v:Tracking>
              <v:Tracking event="complete">http://t/complete</v:Tracking>
            </v:TrackingEvents>
          </v:Linear>
        </v:Creative>
      </v:Creatives>
      <v:Impression><![CDATA[http://t/imp]]></v:Impression>
      <v:AdTitle>Sky Stack</v:AdTitle>
      <v:AdSystem>House</v:AdSystem>
      <v:Error>http://t/err?c=[ERRORCODE]</v:Error>
    </v:InLine>
  </v:Ad>
</v:VAST>)";

// The expected addresses have no surrounding spaces or line breaks, so the reader must trim text
// and CDATA alike, and match element names without their prefix.
TEST(VastReaderTest, AnInLineIsReadInAnyOrderWithCdataAndPrefixes) {
    const VastDocument document = VastReader::Read(kLooseInLine);
    EXPECT_EQ(document.version, "4.2");
    ASSERT_EQ(document.ads.size(), 1u);
    const VastAd& ad = document.ads.front();
    EXPECT_EQ(ad.kind, VastAd::Kind::InLine);
    EXPECT_EQ(ad.id, "ad-7");
    EXPECT_EQ(ad.adTitle, "Sky Stack");
    EXPECT_EQ(ad.impressions, std::vector<std::string>{"http://t/imp"});
    EXPECT_EQ(ad.errors, std::vector<std::string>{"http://t/err?c=[ERRORCODE]"});
    ASSERT_TRUE(ad.linear);
    EXPECT_DOUBLE_EQ(ad.linear->durationSeconds, 12.0);
    ASSERT_TRUE(ad.linear->skipOffsetSeconds);
    // 25% of the 12 s duration is 3 s. The attribute stands before the Duration element in this
    // document, so the percentage can be resolved only once the duration is known.
    EXPECT_DOUBLE_EQ(*ad.linear->skipOffsetSeconds, 3.0);
    ASSERT_EQ(ad.linear->mediaFiles.size(), 1u);
    EXPECT_EQ(ad.linear->mediaFiles[0].url, "clip.mp4");
    EXPECT_EQ(ad.linear->mediaFiles[0].type, "video/mp4");
    EXPECT_EQ(ad.linear->mediaFiles[0].width, 360);
    EXPECT_EQ(ad.linear->clickThrough, "https://store/app?id=1&x=2");
    EXPECT_EQ(ad.linear->tracking.clickTracking, std::vector<std::string>{"http://t/click"});
    // Both addresses for one event are kept, so a second "start" must not replace the first.
    EXPECT_EQ(ad.linear->tracking.events.count("start"), 2u);
    EXPECT_EQ(ad.linear->tracking.events.count("complete"), 1u);
}

// A Wrapper's linear part may lack both Duration and MediaFiles and is still kept for its
// tracking; an InLine without a Duration is refused further down.
TEST(VastReaderTest, AWrapperNamesTheNextDocumentAndKeepsItsTracking) {
    const VastDocument document = VastReader::Read(R"(<VAST version="4.1"><Ad><Wrapper>
        <AdSystem>Exchange</AdSystem><Impression>http://w/imp</Impression>
        <VASTAdTagURI><![CDATA[ next.xml ]]></VASTAdTagURI>
        <Creatives><Creative><Linear><TrackingEvents>
          <Tracking event="midpoint">http://w/mid</Tracking>
        </TrackingEvents></Linear></Creative></Creatives>
      </Wrapper></Ad></VAST>)");
    ASSERT_EQ(document.ads.size(), 1u);
    const VastAd& ad = document.ads.front();
    EXPECT_EQ(ad.kind, VastAd::Kind::Wrapper);
    EXPECT_EQ(ad.adTagUri, "next.xml");
    ASSERT_TRUE(ad.linear);
    EXPECT_EQ(ad.linear->tracking.events.count("midpoint"), 1u);
    EXPECT_TRUE(ad.linear->mediaFiles.empty());
}

// Having no ad is a valid result here, not an exception. In the CDATA the first of the three
// closing brackets belongs to the macro and the other two end the section, so the address must
// come out with its bracket intact.
TEST(VastReaderTest, AnEmptyDocumentHasNoAdButKeepsItsErrorAddresses) {
    const VastDocument document =
        VastReader::Read(R"(<VAST version="4.2"><Error><![CDATA[http://e/[ERRORCODE]]]></Error></VAST>)");
    EXPECT_TRUE(document.ads.empty());
    EXPECT_EQ(document.errors, std::vector<std::string>{"http://e/[ERRORCODE]"});
}

struct BadDocument {
    const char* name;
    const char* xml;
    VastErrorCode code;
};

// Holds no state of its own; it only carries one BadDocument into each run of the test.
class VastReaderRefuses : public ::testing::TestWithParam<BadDocument> {};

TEST_P(VastReaderRefuses, WithTheCodeForWhatIsWrong) {
    try {
        VastReader::Read(GetParam().xml);
        // Reached only if Read returns. FAIL records the failure and leaves the function, and an
        // exception of another type is not caught here, so it fails the test as well.
        FAIL() << "read without complaint";
    } catch (const VastError& error) {
        EXPECT_EQ(error.code(), GetParam().code) << error.what();
    }
}

// The html case has no version either, yet expects SchemaValidation, so the root's name must be
// judged before the version. A missing version counts as an unsupported one, and empty text as a
// parsing error.
INSTANTIATE_TEST_SUITE_P(
    Documents, VastReaderRefuses,
    ::testing::Values(
        BadDocument{"NotXml", "<VAST version=\"4.2\"><Ad>", VastErrorCode::XmlParsing},
        BadDocument{"Empty", "", VastErrorCode::XmlParsing},
        BadDocument{"NotVast", "<html><body/></html>", VastErrorCode::SchemaValidation},
        BadDocument{"UnknownVersion", "<VAST version=\"1.0\"/>", VastErrorCode::VersionNotSupported},
        BadDocument{"NoVersion", "<VAST/>", VastErrorCode::VersionNotSupported},
        BadDocument{"InLineWithoutDuration",
                    "<VAST version=\"4.2\"><Ad><InLine><Creatives><Creative><Linear><MediaFiles/>"
                    "</Linear></Creative></Creatives></InLine></Ad></VAST>",
                    VastErrorCode::SchemaValidation},
        BadDocument{"WrapperWithoutNext",
                    "<VAST version=\"4.2\"><Ad><Wrapper><Impression>http://i</Impression>"
                    "</Wrapper></Ad></VAST>",
                    VastErrorCode::SchemaValidation}),
    [](const ::testing::TestParamInfo<BadDocument>& info) { return info.param.name; });

// An empty optional means that the text must be refused.
struct TimeCase {
    const char* text;
    std::optional<double> seconds;
};

class VastTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(VastTime, ParsesOnlyTheVastForm) {
    // Exact comparison is fine for these values, as halves and quarters have exact binary forms.
    EXPECT_EQ(VastReader::ParseTime(GetParam().text), GetParam().seconds);
}

// "01:02:03.500" is 3600 + 120 + 3.5 = 3723.5. Surrounding spaces are allowed, but all three parts
// must be there, and 60 seconds or a negative minute is refused.
INSTANTIATE_TEST_SUITE_P(Texts, VastTime,
                         ::testing::Values(TimeCase{"00:00:15", 15.0}, TimeCase{"01:02:03.500", 3723.5},
                                           TimeCase{" 00:00:05.250 ", 5.25},
                                           TimeCase{"00:00:60", std::nullopt}, TimeCase{"15", std::nullopt},
                                           TimeCase{"00:15", std::nullopt},
                                           TimeCase{"00:-1:00", std::nullopt}, TimeCase{"", std::nullopt},
                                           TimeCase{"aa:bb:cc", std::nullopt}));

}  // namespace
}  // namespace platform::ads
