/*
 * Checks how GameConfig::Load turns a JSON file into settings: keys in the file are read, absent
 * ones keep their defaults, and bad values end in a std::runtime_error. The fixture writes a JSON
 * text to a file in its temporary directory and returns the path, which the test hands to Load, so
 * reading from disk is exercised too. Refusals are checked at two depths: a plain list only has to
 * throw, while the parameterised suite also searches the message for the path and the key. One
 * test loads the committed online example instead of a written file.
 */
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
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load opens the path. The file name is fixed, so a second call in one test
        // replaces the earlier text.
        std::ofstream(path) << text;
        return path;
    }
    // A member rather than a local of Write, so that the directory object lives as long as the
    // test using the returned path.
    platform::testing::TempDir dir_;
};

TEST_F(GameConfigTest, ReadsTheSettingsItKnowsAndKeepsDefaultsForTheRest) {
    // An unknown key at the top level, here `someday`, is passed over; inside a fault block it is
    // refused, as the `failurShare` case below shows.
    const GameConfig config =
        GameConfig::Load(Write(R"({"adsreward": 75, "titleId": "T1", "someday": true})"));
    EXPECT_EQ(config.adsreward, 75);
    EXPECT_EQ(config.titleId, "T1");
    // Compared with a default-constructed config, so changing the default does not break this
    // test.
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
    // A whole number is accepted for a share, and 1 is still in range; 1.5 is refused below.
    EXPECT_DOUBLE_EQ(config.documentFaults.failureShare, 1.0);
    EXPECT_DOUBLE_EQ(config.downloadFaults.lostReplyShare, 0.5);
    EXPECT_EQ(config.accountFaults.latencyMs, 5);
    EXPECT_EQ(config.socialFaults.seed, 3u);
    EXPECT_DOUBLE_EQ(config.socialFaults.failureShare, 0.5);
    EXPECT_DOUBLE_EQ(config.adFaults.lostReplyShare, 1.0);
}

TEST_F(GameConfigTest, RefusesValuesAPlayerWouldSuffer) {
    // "50.7" fails for not being whole and "\"10\"" for being a string, so neither is rounded or
    // converted. "[1, 2]" is valid JSON but not an object, and "network" comes without the
    // addresses it needs.
    for (const std::string text :
         {R"({"adsreward": -5})", R"({"adsreward": 50.7})", R"({"playerrealive": "10"})", R"({"titleId": 3})",
          "[1, 2]", "{", R"({"services": "network"})", R"({"services": 1})", R"({"backendFaults": 0.5})"}) {
        EXPECT_THROW(GameConfig::Load(Write(text)), std::runtime_error) << text;
    }
}

// The example committed for playing against a local pillarhop-server.
TEST_F(GameConfigTest, TheOnlineExampleNamesEveryNetworkService) {
    // Load throws on a bad value, so returning at all already shows that the example passes its
    // checks.
    const GameConfig config = GameConfig::Load(std::string(PILLARHOP_ASSETS_DIR) + "/../online.json");
    EXPECT_EQ(config.services, "network");
    for (const std::string* address :
         {&config.backendUrl, &config.documentsUrl, &config.accountsUrl, &config.socialUrl})
        EXPECT_TRUE(address->starts_with("http://127.0.0.1:")) << *address;
    EXPECT_FALSE(config.projectId.empty());
    EXPECT_NE(config.socialAppToken.find('|'), std::string::npos)
        << "a device login needs APP_ID|CLIENT_TOKEN";
}

struct BadValue {
    std::string json;
    // Text the message must contain. A dotted key such as "backendFaults.latencyMs" demands the
    // block's name as well.
    std::string key;
    friend void PrintTo(const BadValue& b, std::ostream* os) { *os << b.json; }
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class BadConfigValue : public GameConfigTest, public ::testing::WithParamInterface<BadValue> {};

// The run must stop with a message that tells which file and which key to fix.
TEST_P(BadConfigValue, IsRefusedNamingTheFileAndTheKey) {
    const std::string path = Write(GetParam().json);
    try {
        GameConfig::Load(path);
        // FAIL returns from the test without throwing, so the handler below sees only what Load
        // throws.
        FAIL() << "accepted " << GetParam().json;
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().key), std::string::npos) << message;
    }
}

// Several values sit just past a limit: 9223372036854775808 is 2^63, one more than a signed 64-bit
// integer holds, and 1e400 is beyond the largest double, about 1.8e308. February 30 has the right
// form but is no day. With "network" and no addresses the message must name backendUrl; with the
// first two given, it must name accountsUrl.
INSTANTIATE_TEST_SUITE_P(
    Values, BadConfigValue,
    ::testing::Values(BadValue{R"({"backendFaults": {"failurShare": 0.5}})", "failurShare"},
                      BadValue{R"({"documentFaults": {"failureShare": 1.5}})", "failureShare"},
                      BadValue{R"({"accountFaults": {"lostReplyShare": "0.1"}})", "lostReplyShare"},
                      BadValue{R"({"socialFaults": {"latencyMs": -5}})", "latencyMs"},
                      BadValue{R"({"adFaults": {"seed": -1}})", "seed"},
                      BadValue{R"({"downloadFaults": {"failureShare": -1}})", "failureShare"},
                      BadValue{R"({"adFaults": []})", "adFaults"},
                      BadValue{R"({"adsreward": 1e400})", "adsreward"},
                      BadValue{R"({"backendFaults": {"latencyMs": 1e999}})", "backendFaults.latencyMs"},
                      BadValue{R"({"playerrealive": 9223372036854775808})", "playerrealive"},
                      BadValue{R"({"position4to50": -1})", "position4to50"},
                      BadValue{R"({"localDate": "2026-02-30"})", "localDate"},
                      BadValue{R"({"localDate": "2026-13-01"})", "localDate"},
                      BadValue{R"({"localDate": "31.12.2026"})", "localDate"},
                      BadValue{R"({"localDate": "2026-12-31x"})", "localDate"},
                      BadValue{R"({"localDate": 20261231})", "localDate"},
                      BadValue{R"({"services": "network"})", "backendUrl"},
                      BadValue{R"({"services": "network", "backendUrl": "http://127.0.0.1:8080",
                                   "documentsUrl": "http://127.0.0.1:8080"})",
                               "accountsUrl"},
                      BadValue{R"({"backendUrl": "ftp://127.0.0.1/"})", "backendUrl"},
                      BadValue{R"({"socialUrl": "127.0.0.1:8080"})", "socialUrl"},
                      BadValue{R"({"documentsUrl": 8080})", "documentsUrl"},
                      BadValue{
                          R"({"services": "network", "backendUrl": "http://h", "documentsUrl": "http://h",
                                   "accountsUrl": "http://h", "projectId": "Pillar Hop"})",
                          "projectId"}));

TEST_F(GameConfigTest, ReadsTheRewardsAndTheLocalDate) {
    // 2024 is a leap year, so February 29 has to pass the same date check that refuses 2026-02-30.
    const GameConfig config =
        GameConfig::Load(Write(R"({"position1": 900, "position4to50": 20, "localDate": "2024-02-29"})"));
    EXPECT_EQ(config.position1, 900);
    EXPECT_EQ(config.position2, GameConfig{}.position2);
    EXPECT_EQ(config.position4to50, 20);
    const std::tm day = GameConfig::ParseDate(config.localDate);
    // std::tm counts years from 1900 and months from 0, so 2024 becomes 124 and February 1, while
    // the day of the month stays 29.
    EXPECT_EQ(day.tm_year, 124);
    EXPECT_EQ(day.tm_mon, 1);
    EXPECT_EQ(day.tm_mday, 29);
}

}  // namespace
}  // namespace app
