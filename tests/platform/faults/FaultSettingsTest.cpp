#include "platform/faults/FaultSettings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/LogCapture.h"

namespace platform {
namespace {

TEST(FaultSettingsTest, ReadsItsKeysAndKeepsDefaultsForBadValues) {
    const auto good = FaultSettings::FromJson(
        nlohmann::json{{"latencyMs", 250}, {"failureShare", 0.25}, {"lostReplyShare", 0.1}, {"seed", 9}},
        "test");
    EXPECT_EQ(good.latencyMs, 250);
    EXPECT_DOUBLE_EQ(good.failureShare, 0.25);
    EXPECT_DOUBLE_EQ(good.lostReplyShare, 0.1);
    EXPECT_EQ(good.seed, 9u);
    EXPECT_TRUE(good.Active());

    engine::testing::LogCapture log;
    const auto bad = FaultSettings::FromJson(nlohmann::json{{"latencyMs", -5},
                                                            {"failureShare", 2.0},
                                                            {"lostReplyShare", "x"},
                                                            {"seed", "x"},
                                                            {"lostReplyshare", 0.5}},
                                             "config test.json documentFaults");
    EXPECT_EQ(bad.latencyMs, 0);
    EXPECT_DOUBLE_EQ(bad.failureShare, 0.0);
    EXPECT_DOUBLE_EQ(bad.lostReplyShare, 0.0);
    EXPECT_EQ(bad.seed, 0u);
    EXPECT_FALSE(bad.Active());
    EXPECT_EQ(log.CountContaining("config test.json documentFaults: "), 5);
    EXPECT_EQ(log.CountContaining("unknown setting 'lostReplyshare'"), 1);
}

TEST(FaultSettingsTest, ASeedAloneAsksForNoFault) {
    EXPECT_FALSE(FaultSettings::FromJson(nlohmann::json{{"seed", 4}}, "test").Active());
    EXPECT_FALSE(FaultSettings{}.Active());
}

}  // namespace
}  // namespace platform
