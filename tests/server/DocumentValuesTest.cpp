/*
 * Tests the document value functions directly, without a server or database: normalizing typed
 * values, comparing them, splitting field paths and applying transforms. A value is a JSON object
 * whose single key names its type, and the small helpers below build the common ones. Invalid
 * values and paths must surface as ApiError.
 */
#include "server/DocumentValues.h"

#include <gtest/gtest.h>

#include "server/ApiError.h"
#include "server/FieldTransforms.h"

namespace server::document_values {
namespace {

// Integers travel as decimal text, so Int(12) is `{"integerValue": "12"}`; a JSON number would not
// compare equal to it.
Json Int(long long value) { return {{"integerValue", std::to_string(value)}}; }
Json Double(double value) { return {{"doubleValue", value}}; }
Json Text(const char* value) { return {{"stringValue", value}}; }

TEST(DocumentValues, RefusesValuesTheDatabaseCannotKeep) {
    // Among them: no type at all, INT64_MAX plus one, two types at once, an array directly inside
    // an array, a map field with an empty name, and an unknown type.
    const Json refused[] = {
        Json::object(),
        {{"integerValue", "9223372036854775808"}},
        {{"integerValue", "1.5"}},
        {{"integerValue", true}},
        {{"doubleValue", "1"}},
        {{"timestampValue", "yesterday"}},
        {{"bytesValue", "not base64!"}},
        {{"stringValue", "a"}, {"integerValue", "1"}},
        {{"arrayValue", {{"values", {{{"arrayValue", Json::object()}}}}}}},
        {{"mapValue", {{"fields", {{"", Int(1)}}}}}},
        {{"referenceValue", 3}},
        {{"somethingValue", 1}},
    };
    for (const Json& value : refused) {
        EXPECT_THROW(NormalizeValue(value), ApiError) << value.dump();
    }
    Json deep = Int(1);
    // Wraps the integer in 30 maps, one inside the other. The value is valid at each level, so
    // only the depth can be the reason for the refusal.
    for (int i = 0; i < 30; ++i) deep = {{"mapValue", {{"fields", {{"a", deep}}}}}};
    EXPECT_THROW(NormalizeValue(deep), ApiError);
    EXPECT_EQ(NormalizeValue({{"integerValue", 12}}), Int(12))
        << "an integer sent as a number is kept as text";
    // Timestamps are brought to UTC with six fraction digits: 03:04:05.5 at +01:00 becomes
    // 02:04:05.500000Z.
    EXPECT_EQ(NormalizeValue({{"timestampValue", "2026-01-02T03:04:05.5+01:00"}}),
              (Json{{"timestampValue", "2026-01-02T02:04:05.500000Z"}}));
}

TEST(DocumentValues, OrderGoesAcrossTypesThenWithinThem) {
    // Each value sorts before the next.
    const Json ordered[] = {
        {{"nullValue", nullptr}},
        {{"booleanValue", false}},
        {{"booleanValue", true}},
        {{"doubleValue", "NaN"}},
        Int(-5),
        Double(-4.5),
        Int(3),
        Double(3.5),
        {{"timestampValue", "2020-01-01T00:00:00.000000Z"}},
        Text(""),
        Text("a"),
        Text("b"),
        {{"bytesValue", "AA=="}},
        {{"arrayValue", Json::object()}},
        {{"arrayValue", {{"values", {Int(1)}}}}},
        {{"mapValue", Json::object()}},
    };
    // Neighbours are compared in both directions, so the two results must also have opposite
    // signs. Integers and doubles share one scale (-5, -4.5, 3, 3.5), with NaN before them.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(Compare(ordered[i], ordered[i + 1]), 0)
            << ordered[i].dump() << " < " << ordered[i + 1].dump();
        EXPECT_GT(Compare(ordered[i + 1], ordered[i]), 0);
    }
    EXPECT_EQ(Compare(Int(2), Double(2.0)), 0) << "numbers compare by value across integers and doubles";
}

TEST(DocumentValues, FieldPathsSplitOnDotsOutsideBackquotes) {
    EXPECT_EQ(ParseFieldPath("a.b.c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ParseFieldPath("`a.b`.c"), (std::vector<std::string>{"a.b", "c"}));
    // After C++ escaping the path reads `x\`y` between backquotes: the backslash keeps the inner
    // backquote as part of the name.
    EXPECT_EQ(ParseFieldPath("`x\\`y`"), (std::vector<std::string>{"x`y"}));
    // An empty path, an empty segment in the middle, at the start and at the end, a backquote left
    // open, and one that opens after plain characters.
    for (const char* bad : {"", "a..b", ".a", "a.", "`open", "a`b`"})
        EXPECT_THROW(ParseFieldPath(bad), ApiError) << bad;
    Json fields = Json::object();
    // Put starts from an empty object, so it has to create the map `a` before it can store `b` in
    // it.
    Put(fields, {"a", "b"}, Int(1));
    ASSERT_NE(Find(fields, {"a", "b"}), nullptr);
    EXPECT_EQ(*Find(fields, {"a", "b"}), Int(1));
    Remove(fields, {"a", "b"});
    EXPECT_EQ(Find(fields, {"a", "b"}), nullptr);
}

TEST(FieldTransforms, EachTransformReadsTheValueTheFieldHolds) {
    // A null `before` stands for a document without the field.
    struct TransformCase {
        Json before;
        Json transform;
        Json after;
    };
    const long long kMax = INT64_MAX;
    // Increments stop at INT64_MAX instead of wrapping, turn into a double when either side is
    // one, and start afresh from the operand when the field is missing or no number. Removing 1
    // from [1, 2, 1] drops both copies.
    const TransformCase cases[] = {
        {Int(5), {{"increment", Int(2)}}, Int(7)},
        {Int(kMax - 1), {{"increment", Int(5)}}, Int(kMax)},
        {Int(5), {{"increment", Double(0.5)}}, Double(5.5)},
        {Text("five"), {{"increment", Int(2)}}, Int(2)},
        {nullptr, {{"increment", Int(3)}}, Int(3)},
        {Int(5), {{"maximum", Int(9)}}, Int(9)},
        {Int(5), {{"maximum", Int(1)}}, Int(5)},
        {Int(5), {{"minimum", Double(1.5)}}, Double(1.5)},
        {{{"arrayValue", {{"values", {Int(1)}}}}},
         {{"appendMissingElements", {{"values", {Int(1), Int(2)}}}}},
         {{"arrayValue", {{"values", {Int(1), Int(2)}}}}}},
        {{{"arrayValue", {{"values", {Int(1), Int(2), Int(1)}}}}},
         {{"removeAllFromArray", {{"values", {Int(1)}}}}},
         {{"arrayValue", {{"values", {Int(2)}}}}}},
        {Int(1), {{"setToServerValue", "REQUEST_TIME"}}, {{"timestampValue", "1970-01-01T00:00:01.000002Z"}}},
    };
    for (const TransformCase& c : cases) {
        Json fields = Json::object();
        if (!c.before.is_null()) fields["f"] = c.before;
        Json transform = c.transform;
        transform["fieldPath"] = "f";
        // The last argument is the request time in microseconds since 1970: 1000002 is one second
        // and two microseconds, the timestamp expected in the last case.
        field_transforms::Apply(fields, transform, 1000002);
        EXPECT_EQ(fields["f"], c.after) << c.transform.dump();
    }
}

}  // namespace
}  // namespace server::document_values
