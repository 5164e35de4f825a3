#include "app/GameConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/TempDir.h"

namespace app {
namespace {

class GameConfigTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        auto path = (dir_.Path() / "config.json").string();
        std::ofstream(path) << text;
        return path;
    }
    platform::testing::TempDir dir_;
};

TEST_F(GameConfigTest, ReadsTheSettingsItKnowsAndKeepsDefaultsForTheRest) {
    const GameConfig config =
        GameConfig::Load(Write(R"({"adsreward": 75, "titleId": "T1", "someday": true})"));
    EXPECT_EQ(config.adsreward, 75);
    EXPECT_EQ(config.titleId, "T1");
    EXPECT_EQ(config.playerrealive, GameConfig{}.playerrealive);
    EXPECT_EQ(config.services, "embedded");
    EXPECT_FALSE(config.backendFaults.Active());
}

TEST_F(GameConfigTest, ReadsTheFaultsOfEachService) {
    const GameConfig config = GameConfig::Load(Write(R"({"services": "embedded",
        "backendFaults": {"latencyMs": 200, "failureShare": 0.25, "lostReplyShare": 0.1, "seed": 7},
        "documentFaults": {"failureShare": 1}, "downloadFaults": {"lostReplyShare": 0.5},
        "accountFaults": {"latencyMs": 5}, "socialFaults": {"seed": 3, "failureShare": 0.5},
        "adFaults": {"lostReplyShare": 1}})"));
    EXPECT_EQ(config.backendFaults.latencyMs, 200);
    EXPECT_DOUBLE_EQ(config.backendFaults.failureShare, 0.25);
    EXPECT_DOUBLE_EQ(config.backendFaults.lostReplyShare, 0.1);
    EXPECT_EQ(config.backendFaults.seed, 7u);
    EXPECT_DOUBLE_EQ(config.documentFaults.failureShare, 1.0);
    EXPECT_DOUBLE_EQ(config.downloadFaults.lostReplyShare, 0.5);
    EXPECT_EQ(config.accountFaults.latencyMs, 5);
    EXPECT_EQ(config.socialFaults.seed, 3u);
    EXPECT_DOUBLE_EQ(config.socialFaults.failureShare, 0.5);
    EXPECT_DOUBLE_EQ(config.adFaults.lostReplyShare, 1.0);
}

TEST_F(GameConfigTest, RefusesValuesAPlayerWouldSuffer) {
    for (const std::string text :
         {R"({"adsreward": -5})", R"({"adsreward": 50.7})", R"({"playerrealive": "10"})", R"({"titleId": 3})",
          "[1, 2]", "{", R"({"services": "network"})", R"({"services": 1})", R"({"backendFaults": 0.5})"}) {
        EXPECT_THROW(GameConfig::Load(Write(text)), std::runtime_error) << text;
    }
}

}  // namespace
}  // namespace app
