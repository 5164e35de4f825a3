#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "economy/FirebaseData.h"

namespace economy {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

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
    EXPECT_EQ(FirebaseData::FromDocument(record.ToDocument()), record);
}

TEST(FirebaseDataTest, FieldsOfTheWrongTypeStopTheConversion) {
    const DocMap cases[] = {
        {{"TotalCoin", 250}}, {{"Trophies", "37"}},
        {{"Trophies", 37.0}}, {{"Trophies", DocValue(std::int64_t{1} << 40)}},
        {{"Time", true}},     {{"LevelCompleted_easy", DocValue()}},
    };
    for (const DocMap& document : cases)
        EXPECT_THROW(FirebaseData::FromDocument(document), FirebaseDataError)
            << DocMapToJson(document).dump();
}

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
