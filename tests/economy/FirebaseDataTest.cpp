#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "economy/FirebaseData.h"

namespace economy {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// An absent optional is written as an explicit null rather than left out, so the document holds
// all nine fields from the start. TotalCoin is text while the other counters are numbers, and the
// comparison fails if either changes type.
TEST(FirebaseDataTest, ANewGuestIsWrittenWithNullsZerosAndTextCoins) {
    const DocMap document = FirebaseData::NewPlayer(std::nullopt, "0A1B2C").ToDocument();
    const DocMap expected{
        {"playerName", DocValue()},
        {"UserId", "0A1B2C"},
        {"ImageUrl", DocValue()},
        {"TotalCoin", "0"},
        {"Trophies", 0},
        {"LevelCompleted_easy", 0},
        {"LevelCompleted_normal", 0},
        {"LevelCompleted_hard", 0},
        {"Time", DocValue()},
    };
    EXPECT_EQ(document, expected);
}

TEST(FirebaseDataTest, ReadingIgnoresOtherFieldsAndKeepsDefaultsForMissingOnes) {
    const DocMap document{{"TotalCoin", "250"},
                          {"Trophies", 37},
                          {"playerName", "Ann Lee"},
                          {"Purchase", DocMap{{"Cube", DocMap{}}}},
                          {"Colour", "teal"}};
    const FirebaseData record = FirebaseData::FromDocument(document);
    EXPECT_EQ(record.TotalCoin, "250");
    EXPECT_EQ(record.Trophies, 37);
    EXPECT_EQ(record.playerName, "Ann Lee");
    EXPECT_FALSE(record.UserId.has_value());
    EXPECT_EQ(record.LevelCompleted_hard, 0);
    // Writing the record and reading it again must give an equal record, including the fields that
    // were missing from the first document and are now stored as null or 0.
    EXPECT_EQ(FirebaseData::FromDocument(record.ToDocument()), record);
}

// One field of the wrong type must not cost the player the rest of the document: it is converted when
// its value means the same and otherwise takes its default, and it is named so the log can say so.
TEST(FirebaseDataTest, EachFieldIsReadOnItsOwn) {
    struct Case {
        const char* field;
        DocValue stored;
        std::function<bool(const FirebaseData&)> read;
    };
    const Case cases[] = {
        {"TotalCoin", 250, [](const FirebaseData& r) { return r.TotalCoin == "250"; }},
        {"TotalCoin", 5.0, [](const FirebaseData& r) { return r.TotalCoin == "5"; }},
        {"TotalCoin", DocMap{}, [](const FirebaseData& r) { return !r.TotalCoin; }},
        {"Time", 5, [](const FirebaseData& r) { return r.Time == "5"; }},
        {"Time", 2.5, [](const FirebaseData& r) { return r.Time == "2.5"; }},
        {"Time", true, [](const FirebaseData& r) { return !r.Time; }},
        {"Trophies", 33.0, [](const FirebaseData& r) { return r.Trophies == 33; }},
        {"Trophies", "37", [](const FirebaseData& r) { return r.Trophies == 37; }},
        {"Trophies", 33.5, [](const FirebaseData& r) { return r.Trophies == 0; }},
        {"Trophies", DocValue(std::int64_t{1} << 40), [](const FirebaseData& r) { return r.Trophies == 0; }},
        {"LevelCompleted_easy", DocValue(), [](const FirebaseData& r) { return r.LevelCompleted_easy == 0; }},
    };
    for (const Case& c : cases) {
        DocMap document{{"UserId", "A1"}, {"TotalCoin", "9"}, {"Trophies", 4}, {"Time", "t"}};
        // Replaces or adds just the field under test; UserId stays "A1", so the later check on it
        // shows that a bad neighbour does not spoil the read.
        document[c.field] = c.stored;
        std::vector<std::string> problems;
        const FirebaseData record = FirebaseData::FromDocument(document, &problems);
        const std::string what = std::string(c.field) + " = " + c.stored.ToJson().dump();
        EXPECT_TRUE(c.read(record)) << what;
        EXPECT_EQ(record.UserId, "A1") << what;
        // A converted value is reported just like a dropped one: Trophies "37" reads as 37 and
        // still gives one message. The assertion also guards the access to problems[0] below.
        ASSERT_EQ(problems.size(), 1u) << what;
        EXPECT_NE(problems[0].find(std::string("'") + c.field + "'"), std::string::npos) << problems[0];
        // Puts the record's own form of the field back, for example the number 250 becomes the
        // text "250", so the second read must report nothing.
        document[c.field] = FirebaseData::FromDocument(document).ToDocument().at(c.field);
        problems.clear();
        FirebaseData::FromDocument(document, &problems);
        EXPECT_TRUE(problems.empty()) << what << ": the record writes each field in its own type";
    }
}

// The limits are those of a signed 32-bit integer: 2147483647 parses and 2147483648 does not.
// Empty text, a leading space or plus sign, separators and trailing letters give no value instead
// of a partial one such as 12 for "12a".
TEST(FirebaseDataTest, OnlyPlainDecimalTextWithinThirtyTwoBitsIsABalance) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> balance;
    };
    const Case cases[] = {
        {"0", 0},           {"170", 170},        {"-5", -5},    {"2147483647", 2147483647},
        {"2147483648", {}}, {"-2147483649", {}}, {"", {}},      {"12a", {}},
        {" 12", {}},        {"+12", {}},         {"1,000", {}}, {"1.5", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCoins(c.text), c.balance) << '"' << c.text << '"';
}

}  // namespace
}  // namespace economy
