/*
 * Plays one game on each of two data folders, one process after the other, with a shared config
 * that points all four service addresses at one local server. It then asks that server for its
 * leaderboard over HTTP and counts the different players on it. The server has to start first,
 * since its address goes into the config, and has to stay up until the leaderboard is read.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "contract/LocalServer.h"
#include "platform/TempDir.h"
#include "reliability/GameRun.h"

namespace reliability {
namespace {

using nlohmann::json;

// Two devices, each the built game on its own data folder, playing against one pillarhop-server: the
// same start as on the embedded services, and both players end up on the one board the server keeps.
TEST(NetworkRunTest, TwoDevicesOnOneServerEndOnOneBoard) {
    if (!platform::testing::LocalServer::Available()) {
        // Only the variable's presence counts, so even an empty value turns the skip into a
        // failure. FAIL() returns from the test, so the skip below is not reached.
        if (std::getenv("PILLARHOP_REQUIRE_TEST_SERVER"))
            FAIL() << "no test cluster: run through with-test-server.sh";
        GTEST_SKIP() << "no test cluster: run through scripts/with-test-server.sh";
    }
    const std::string assets = PILLARHOP_ASSETS_DIR;
    platform::testing::LocalServer server({"--assets", assets, "--seed", assets + "/data/catalog.json",
                                           "--seed", assets + "/data/ourgames.json", "--api-key",
                                           "run-test-key"});
    const platform::testing::TempDir dir;
    const auto config = dir.Path() / "online.json";
    // The temporary stream closes at the end of this statement, so the whole config is on disk
    // before the first run reads it. The apiKey must equal the --api-key given to the server
    // above.
    std::ofstream(config) << json{{"services", "network"},
                                  {"titleId", "PILLARHOP"},
                                  {"projectId", "pillarhop"},
                                  {"backendUrl", server.Url()},
                                  {"documentsUrl", server.Url()},
                                  {"accountsUrl", server.Url()},
                                  {"socialUrl", server.Url()},
                                  {"apiKey", "run-test-key"},
                                  {"socialAppToken", "run-test|client-token"}}
                                 .dump();

    for (const char* device : {"first", "second"}) {
        const GameRun run = GameRun::OneGame(dir.Path() / device, "--config '" + config.string() + "'");
        ASSERT_TRUE(run.EndedCleanly()) << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\"games\":1"), std::string::npos) << run.out << run.err;
    }

    httplib::Client client(server.Url());
    const auto board =
        client.Post("/Server/GetLeaderboard", {{"X-SecretKey", server.SecretKey()}},
                    json{{"StatisticName", "Trophies"}, {"StartPosition", 0}, {"MaxResultsCount", 10}}.dump(),
                    "application/json");
    ASSERT_TRUE(board && board->status == 200) << (board ? board->body : "no reply");
    // Both runs play seed 5, so equal scores prove nothing; the ids tell the players apart. A set
    // counts a repeated id once, so two rows of one player give 1 and fail.
    std::set<std::string> players;
    const json reply = json::parse(board->body);
    for (const json& row : reply.at("data").at("Leaderboard"))
        players.insert(row.at("PlayFabId").get<std::string>());
    EXPECT_EQ(players.size(), 2u) << board->body;
}

}  // namespace
}  // namespace reliability
