/*
 * Checks DocValue, the typed value stored in documents, and the functions around it. JSON is
 * turned into values and back without losing the type, input that cannot be held is refused with
 * DocFormatError, and MergeInto lays a patch over an existing map. The JSON and merge checks are
 * table-driven, so a new case is usually one more row.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/docdb/DocValue.h"

namespace platform::docdb {
namespace {

struct JsonCase {
    const char* json;
    DocValue::Type type;
    // Found by the test framework through the argument's type, so failures show the JSON text and
    // not raw bytes.
    friend void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.json; }
};

class DocValueFromJsonTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(DocValueFromJsonTest, KeepsTheTypeAndComesBackAsTheSameJson) {
    const auto json = nlohmann::json::parse(GetParam().json);
    const DocValue value = DocValue::FromJson(json);
    EXPECT_EQ(value.GetType(), GetParam().type) << GetParam().json;
    EXPECT_EQ(value.ToJson(), json);
    // The second trip compares DocValues, which tell 7 from 7.0; the JSON comparison above treats
    // those two numbers as equal.
    EXPECT_EQ(DocValue::FromJson(value.ToJson()), value);
}

// The rows include both ends of the signed 64-bit range, and 7.0, which must stay a Double
// although it has no fraction.
INSTANTIATE_TEST_SUITE_P(
    Types, DocValueFromJsonTest,
    ::testing::Values(JsonCase{"null", DocValue::Type::Null}, JsonCase{"true", DocValue::Type::Bool},
                      JsonCase{"0", DocValue::Type::Integer}, JsonCase{"-37", DocValue::Type::Integer},
                      JsonCase{"9223372036854775807", DocValue::Type::Integer},
                      JsonCase{"-9223372036854775808", DocValue::Type::Integer},
                      JsonCase{"7.0", DocValue::Type::Double}, JsonCase{"0.1", DocValue::Type::Double},
                      JsonCase{"\"250\"", DocValue::Type::Text}, JsonCase{"\"\"", DocValue::Type::Text},
                      JsonCase{"\"Gast \\u00e9\\u4e16\"", DocValue::Type::Text},
                      JsonCase{"{\"Cube\":{\"Cube01\":{\"Price\":0}}}", DocValue::Type::Map},
                      JsonCase{"[1,\"a\",null,{\"b\":false},[2.5]]", DocValue::Type::Array}));

// The number is 2^64 - 1, while the largest signed 64-bit value is 9223372036854775807. It must be
// refused rather than wrapped to -1, and the message must name the field.
TEST(DocValueTest, IntegerTooLargeForSixtyFourBitsIsRefusedWithItsField) {
    try {
        DocMapFromJson(nlohmann::json::parse(R"({"TotalCoin": 18446744073709551615})"));
        FAIL() << "expected a DocFormatError";
    } catch (const DocFormatError& error) {
        EXPECT_NE(std::string(error.what()).find("TotalCoin"), std::string::npos) << error.what();
    }
}

TEST(DocValueTest, ADocumentMustBeAnObject) {
    EXPECT_THROW(ParseDocMap("[1, 2]"), DocFormatError);
    EXPECT_THROW(ParseDocMap("{\"a\": "), DocFormatError);
    // The parser reports a number beyond a double's range apart from bad syntax.
    EXPECT_THROW(ParseDocMap("{\"TotalCoin\": 1e400}"), DocFormatError);
    // The same range error must be caught when the number sits inside an array.
    EXPECT_THROW(ParseDocMap("{\"a\": [-1e999]}"), DocFormatError);
    EXPECT_EQ(ParseDocMap("{}"), DocMap{});
}

// A document of `levels` maps and arrays, one inside the next: {"a": [[...]]}.
std::string Nested(int levels) {
    // The outer map is one level, so `levels` - 1 brackets follow: Nested(3) gives {"a": [[]]}.
    // `levels` must be at least 1, as a negative count is no valid string length.
    return "{\"a\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST(DocValueTest, NestingIsTakenTo64LevelsAndRefusedBeyondWithoutOverflowingTheStack) {
    EXPECT_NO_THROW(ParseDocMap(Nested(64)));
    EXPECT_THROW(ParseDocMap(Nested(65)), DocFormatError);
    EXPECT_THROW(ParseDocMap(Nested(200000)), DocFormatError);
    // Here the tree is already parsed when FromJson gets it, so the depth limit must hold in the
    // conversion too and not only in the text parser.
    EXPECT_THROW(DocValue::FromJson(nlohmann::json::parse(Nested(200000))), DocFormatError);
}

TEST(DocValueTest, AccessorsAnswerOnlyForTheirOwnType) {
    const DocValue text("12");
    const DocValue integer(12);
    const DocValue real(12.0);
    EXPECT_FALSE(text.AsInteger());
    EXPECT_EQ(integer.AsInteger(), 12);
    // Not even a lossless conversion is made: the integer 12 has no double value, and 12.0 has no
    // integer one.
    EXPECT_FALSE(integer.AsDouble());
    EXPECT_FALSE(real.AsInteger());
    EXPECT_EQ(*text.AsText(), "12");
    EXPECT_EQ(integer.AsText(), nullptr);
    EXPECT_NE(integer, real);
    // An empty answer is not the same as a held false: 0 gives no value at all, while
    // DocValue(false) on the next line gives a value equal to false.
    EXPECT_FALSE(DocValue(0).AsBool());
    EXPECT_EQ(DocValue(false).AsBool(), false);
}

TEST(DocValueTest, TextLiteralsAreTextNotBooleans) {
    // C++ prefers converting a literal's pointer to bool over building a std::string, so without
    // care for literals "CN" would become true.
    EXPECT_EQ(DocValue("CN").GetType(), DocValue::Type::Text);
    EXPECT_EQ(DocValue(std::numeric_limits<std::int64_t>::min()).AsInteger(),
              std::numeric_limits<std::int64_t>::min());
}

struct MergeCase {
    const char* name;
    const char* target;
    const char* patch;
    const char* expected;
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class MergeIntoTest : public ::testing::TestWithParam<MergeCase> {};

// Both sides are compared as parsed JSON, so spacing and key order in the expected text do not
// matter.
TEST_P(MergeIntoTest, MergesNestedMapsEntryByEntry) {
    DocMap target = ParseDocMap(GetParam().target);
    MergeInto(target, ParseDocMap(GetParam().patch));
    EXPECT_EQ(DocMapToJson(target), nlohmann::json::parse(GetParam().expected)) << GetParam().name;
}

// Only a map meeting a map is merged: {"b":{"c":1,"d":2}} patched with {"b":{"c":9}} keeps d.
// Anything else is replaced, and a null in the patch is stored as a value, not taken as a
// deletion. Tests are named by index because the case names contain spaces, which test names may
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeIntoTest,
    ::testing::Values(
        MergeCase{"other fields stay", R"({"TotalCoin":"5","Trophies":3})", R"({"Trophies":4})",
                  R"({"TotalCoin":"5","Trophies":4})"},
        MergeCase{"nested entries are added beside existing ones",
                  R"({"Purchase":{"Cube":{"Cube01":{"ItemId":"Cube01","Price":0,"currency":"CN"}}}})",
                  R"({"Purchase":{"Cube":{"Cube05":{"currency":"CS"}}}})",
                  R"({"Purchase":{"Cube":{"Cube01":{"ItemId":"Cube01","Price":0,"currency":"CN"},
                                          "Cube05":{"currency":"CS"}}}})"},
        MergeCase{"a deep entry is replaced, its siblings stay", R"({"a":{"b":{"c":1,"d":2}}})",
                  R"({"a":{"b":{"c":9}}})", R"({"a":{"b":{"c":9,"d":2}}})"},
        MergeCase{"a map replaces a non-map", R"({"a":"text"})", R"({"a":{"b":1}})", R"({"a":{"b":1}})"},
        MergeCase{"a non-map replaces a map", R"({"a":{"b":1}})", R"({"a":null})", R"({"a":null})"},
        MergeCase{"arrays are replaced whole", R"({"a":[1,2,3]})", R"({"a":[4]})", R"({"a":[4]})"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace platform::docdb
