/*
 * Checks how document fields are turned into typed JSON values and back, and how document ids and
 * merge paths are written. Encoding is compared with the exact wire form and then decoded again,
 * while decoding is also given forms the encoder does not produce and malformed ones it must
 * refuse with WireFormatError. The id tests go through the escaping and the full document name,
 * and the last test works out which paths a merge names.
 */
#include "platform/network/DocumentWire.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/network/WireJson.h"

namespace platform::network::documentwire {
namespace {

using docdb::DocMap;
using docdb::DocValue;
using nlohmann::json;

TEST(DocumentWire, EveryValueTypeRoundTripsThroughTheTypedUnion) {
    const DocMap fields = docdb::ParseDocMap(R"({
        "none": null, "flag": true, "count": -9223372036854775808, "ratio": 0.5, "whole": 3.0,
        "text": "Gast \u00e9", "empty": {}, "nothing": [],
        "nested": {"a": {"b": [1, "two", [3.5], {"four": null}]}}})");
    const json wire = EncodeFields(fields);
    EXPECT_EQ(wire["count"], json({{"integerValue", "-9223372036854775808"}})) << "int64 travels as a text";
    EXPECT_EQ(wire["whole"], json({{"doubleValue", 3.0}}));
    // The JSON library compares 3 and 3.0 as equal, so the line above would also accept an
    // integer. This one makes sure the value is still a floating-point number.
    EXPECT_TRUE(wire["whole"]["doubleValue"].is_number_float());
    EXPECT_EQ(wire["none"], json({{"nullValue", nullptr}}));
    // An empty map or array is written without its inner "fields" or "values" member.
    EXPECT_EQ(wire["empty"], json({{"mapValue", json::object()}}));
    EXPECT_EQ(wire["nothing"], json({{"arrayValue", json::object()}}));
    EXPECT_EQ(wire["nested"]["mapValue"]["fields"]["a"]["mapValue"]["fields"]["b"]["arrayValue"]["values"][0],
              json({{"integerValue", "1"}}));
    EXPECT_EQ(DecodeFields(wire), fields);
}

TEST(DocumentWire, ReadsTheFormsOtherWritersUse) {
    // Integers may come as JSON numbers and doubles without a fraction. Timestamps and bytes are
    // read as their text, and a geo point as a map of two doubles.
    const DocMap read = DecodeFields(json::parse(R"({
        "asNumber": {"integerValue": 12}, "whole": {"doubleValue": 2},
        "when": {"timestampValue": "2026-12-24T07:00:00.000001Z"}, "ref": {"referenceValue": "projects/p/x"},
        "bytes": {"bytesValue": "AAE="}, "where": {"geoPointValue": {"latitude": 1.5, "longitude": -2}}})"));
    EXPECT_EQ(read.at("asNumber"), DocValue(12));
    EXPECT_EQ(read.at("whole"), DocValue(2.0));
    EXPECT_EQ(read.at("when"), DocValue("2026-12-24T07:00:00.000001Z"));
    EXPECT_EQ(read.at("bytes"), DocValue("AAE="));
    EXPECT_EQ(read.at("where").AsMap()->at("longitude"), DocValue(-2.0));
}

TEST(DocumentWire, RefusesWhatTheUnionDoesNotAllow) {
    // 9223372036854775808 is one more than the largest int64. Other entries hold two types at
    // once, an unknown type, or a payload of the wrong JSON type.
    for (const char* bad :
         {R"({"a": {"integerValue": "12x"}})", R"({"a": {"integerValue": "9223372036854775808"}})",
          R"({"a": {"doubleValue": "NaN"}})", R"({"a": {"stringValue": 5}})",
          R"({"a": {"stringValue": "x", "integerValue": "1"}})", R"({"a": {"futureValue": 1}})",
          R"({"a": 5})", R"({"a": {"arrayValue": {"values": {}}}})", R"([])"}) {
        EXPECT_THROW(DecodeFields(json::parse(bad)), WireFormatError) << bad;
    }
    // JSON has no way to write an infinite number, so encoding has to fail.
    EXPECT_THROW(EncodeValue(DocValue(std::numeric_limits<double>::infinity())), WireFormatError);
}

TEST(DocumentWire, IdsStayOneSegmentAndComeBackUnchanged) {
    // "%2F" must come back as those three characters and not as a slash, so the percent sign has
    // to be escaped as well.
    for (const std::string id : {"a/b", "../etc/passwd", "100%", "%2F", "Guest 12345_X", "名前_1", "a.b"}) {
        const std::string wire = WireId(id);
        EXPECT_EQ(wire.find('/'), std::string::npos) << id;
        EXPECT_EQ(GameId(wire), id);
        EXPECT_EQ(IdInCollection(DocumentName("p", "PlayerId", id), "p", "PlayerId"), id);
    }
    EXPECT_EQ(IdInCollection("projects/p/databases/%28default%29/documents/PlayerId/x", "p", "PlayerId"),
              "x");
    EXPECT_FALSE(IdInCollection("projects/p/databases/(default)/documents/Other/x", "p", "PlayerId"));
    // A document in a subcollection lies below PlayerId/x but is not itself in PlayerId.
    EXPECT_FALSE(
        IdInCollection("projects/p/databases/(default)/documents/PlayerId/x/sub/y", "p", "PlayerId"));
}

TEST(DocumentWire, AMergeWritesTheLeafPathsQuotingOddNames) {
    const DocMap patch = docdb::ParseDocMap(R"({"Purchase": {"Cube": {"Cube03": {"currency": "CS"}}},
        "Trophies": 12, "a.b": 1, "9lives": {}, "back`tick": 2})");
    // Unquoted, a.b would mean field b inside a. The order follows the bare names, digits before
    // capitals before small letters, and not the quoted text.
    const std::vector<std::string> expected = {"`9lives`", "Purchase.Cube.Cube03.currency", "Trophies",
                                               "`a.b`", "`back\\`tick`"};
    EXPECT_EQ(LeafPaths(patch), expected) << "an empty map is a leaf: a merge of {} sets it";
    // Purchase holds a number here, so the patch replaces it and its leaf path is still listed.
    const DocMap existing = docdb::ParseDocMap(R"({"9lives": {"kept": 1}, "Purchase": 3})");
    const std::vector<std::string> overExisting = {"Purchase.Cube.Cube03.currency", "Trophies", "`a.b`",
                                                   "`back\\`tick`"};
    EXPECT_EQ(LeafPaths(patch, &existing), overExisting) << "{} merged over a map keeps the map";
}

}  // namespace
}  // namespace platform::network::documentwire
