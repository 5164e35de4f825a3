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
        const auto path = (dir_.Path() / "config.json").string();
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
}

TEST_F(GameConfigTest, RefusesValuesAPlayerWouldSuffer) {
    for (const std::string text : {R"({"adsreward": -5})", R"({"adsreward": 50.7})",
                                   R"({"playerrealive": "10"})", R"({"titleId": 3})", "[1, 2]", "{"}) {
        EXPECT_THROW(GameConfig::Load(Write(text)), std::runtime_error) << text;
    }
}

}  // namespace
}  // namespace app
