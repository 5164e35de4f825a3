/*
 * Checks how fault settings are read from JSON: good values land in their fields, the ends of the
 * ranges are accepted, and bad input is refused with a runtime_error. The refusals run as a table
 * of JSON texts, each paired with the key that the message must name. Active tells whether the
 * settings ask for a fault at all.
 */
#include "platform/faults/FaultSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

TEST(FaultSettingsTest, ReadsItsKeys) {
    const auto good = FaultSettings::FromJson(
        nlohmann::json{{"latencyMs", 250}, {"failureShare", 0.25}, {"lostReplyShare", 0.1}, {"seed", 9}},
        "test");
    EXPECT_EQ(good.latencyMs, 250);
    EXPECT_DOUBLE_EQ(good.failureShare, 0.25);
    EXPECT_DOUBLE_EQ(good.lostReplyShare, 0.1);
    EXPECT_EQ(good.seed, 9u);
    EXPECT_TRUE(good.Active());
}

TEST(FaultSettingsTest, TheWholeRangeOfEachKeyIsTaken) {
    // Parsed from text so that the shares arrive as the integers 1 and 0, which must be taken as
    // numbers, and the seed as the largest 64-bit value.
    const auto edges = FaultSettings::FromJson(
        nlohmann::json::parse(
            R"({"latencyMs": 60000, "failureShare": 1, "lostReplyShare": 0, "seed": 18446744073709551615})"),
        "test");
    EXPECT_EQ(edges.latencyMs, 60000);
    EXPECT_DOUBLE_EQ(edges.failureShare, 1.0);
    EXPECT_EQ(edges.seed, std::numeric_limits<std::uint64_t>::max());
}

TEST(FaultSettingsTest, ASeedAloneAsksForNoFault) {
    // A seed picks which calls fail but causes no failure by itself.
    EXPECT_FALSE(FaultSettings::FromJson(nlohmann::json{{"seed", 4}}, "test").Active());
    EXPECT_FALSE(FaultSettings{}.Active());
}

struct BadFault {
    std::string json;
    std::string key;
    // gtest finds this by argument-dependent lookup and prints the JSON of a failing case instead
    // of its raw bytes.
    friend void PrintTo(const BadFault& b, std::ostream* os) { *os << b.json; }
};

class BadFaultSetting : public ::testing::TestWithParam<BadFault> {};

// A fault asked for and silently dropped would make a test of a failure path pass without any failure.
TEST_P(BadFaultSetting, IsRefusedNamingWhereAndWhich) {
    try {
        // The second argument says where the settings came from; the message has to repeat it.
        FaultSettings::FromJson(nlohmann::json::parse(GetParam().json), "config c.json backendFaults");
        FAIL() << "accepted " << GetParam().json;
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("config c.json backendFaults"), std::string::npos) << message;
        // Looking for the key with its quotes demands the exact name and not a part of a longer
        // one.
        EXPECT_NE(message.find("'" + GetParam().key + "'"), std::string::npos) << message;
    }
}

// Covers wrong types, values just outside a range such as 60001, and numbers an int or a 64-bit
// seed cannot hold. 18446744073709551615 would typically become -1 if it were narrowed to int. The
// last case pairs a valid key with a misspelled one, and the misspelled one must be named.
INSTANTIATE_TEST_SUITE_P(
    Values, BadFaultSetting,
    ::testing::Values(
        BadFault{R"({"failureShare": 1.5})", "failureShare"},
        BadFault{R"({"failureShare": -0.1})", "failureShare"},
        BadFault{R"({"failureShare": "0.5"})", "failureShare"},
        BadFault{R"({"lostReplyShare": true})", "lostReplyShare"},
        BadFault{R"({"lostReplyShare": 2})", "lostReplyShare"}, BadFault{R"({"latencyMs": -5})", "latencyMs"},
        BadFault{R"({"latencyMs": 60001})", "latencyMs"}, BadFault{R"({"latencyMs": 2.5})", "latencyMs"},
        BadFault{R"({"latencyMs": 18446744073709551615})", "latencyMs"}, BadFault{R"({"seed": -1})", "seed"},
        BadFault{R"({"seed": "7"})", "seed"}, BadFault{R"({"seed": 1e30})", "seed"},
        BadFault{R"({"failureShare": 0.5, "failurShare": 0.5})", "failurShare"}));

TEST(FaultSettingsTest, SettingsThatAreNoObjectAreRefused) {
    EXPECT_THROW(FaultSettings::FromJson(nlohmann::json::array({0.5}), "test"), std::runtime_error);
}

}  // namespace
}  // namespace platform
