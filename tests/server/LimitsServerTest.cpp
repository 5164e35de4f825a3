/*
 * Starts one server per test with tight limits, on the same database and secret key as the shared
 * servers, and talks to it over HTTP. The tests check what a client sees when it exceeds the
 * request rate or the body size, and what the server leaves in its log after it stops.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/TempDir.h"
#include "server/ServerProcess.h"
#include "server/TestServer.h"

namespace server::testing {
namespace {

using Json = nlohmann::json;

class LimitsServer : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before its servers are used.
        if (IsSkipped() || HasFatalFailure()) return;
        process = std::make_unique<ServerProcess>(
            servers.binary,
            std::vector<std::string>{"--port", "0", "--db", servers.database, "--rate-limit", "1",
                                     "--rate-burst", "3", "--max-body", "2048", "--threads", "2"},
            std::vector<std::string>{"PILLARHOP_SECRET_KEY=" + servers.secretKey}, dir.Path() / "server.log");
    }
    std::string Log() const {
        std::ifstream in(dir.Path() / "server.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before the process so that it is destroyed after it: the server's log lies in this
    // directory.
    platform::testing::TempDir dir;
    std::unique_ptr<ServerProcess> process;
};

TEST_F(LimitsServer, AClientOverItsRateIsToldWhenToComeBackWhileOthersGoOn) {
    // The player is made through the shared server, so that making it uses up none of the burst of
    // 3 counted below.
    const Player player = NewPlayer(servers.url);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(
            Post(process->url, "/Client/GetPlayerProfile", Json::object(), Ticket(player.ticket)).status, 200)
            << i;
    }
    // The burst is spent and the rate gives back one request a second, so a fourth call straight
    // after the others is refused.
    const Reply throttled =
        Post(process->url, "/Client/GetPlayerProfile", Json::object(), Ticket(player.ticket));
    EXPECT_EQ(throttled.status, 429) << throttled.raw;
    const auto retryAfter = throttled.headers.find("Retry-After");
    ASSERT_NE(retryAfter, throttled.headers.end());
    EXPECT_GE(std::stoi(retryAfter->second), 1);
    EXPECT_EQ(throttled.body["errorCode"], 1199);
    EXPECT_EQ(throttled.body["retryAfterSeconds"], std::stoi(retryAfter->second));

    const Reply documents =
        Send(process->url, "GET", "/v1/projects/p/databases/(default)/documents/Catalog/Items", "", "",
             Bearer(servers.secretKey));
    // Only 429 is ruled out, because the document itself may not exist in the database.
    EXPECT_NE(documents.status, 429) << "another client has its own allowance";
}

TEST_F(LimitsServer, ABodyOverTheLimitIsRefusedWithTheSurfacesError) {
    // Spaces between braces are still valid JSON, so the 4098 bytes can be refused only for
    // exceeding the limit of 2048.
    const std::string big(4096, ' ');
    const Reply backend = Send(process->url, "POST", "/Client/LoginWithAndroidDeviceID", "{" + big + "}",
                               "application/json", {});
    EXPECT_EQ(backend.status, 413);
    EXPECT_TRUE(backend.body.is_object() && backend.body.contains("errorCode")) << backend.raw;
    // The same oversized body on the documents paths must come back with an "error" member instead
    // of "errorCode".
    const Reply documents = Send(process->url, "POST", "/v1/projects/p/databases/(default)/documents:commit",
                                 "{" + big + "}", "application/json", Bearer(servers.secretKey));
    EXPECT_EQ(documents.status, 413);
    EXPECT_TRUE(documents.body.is_object() && documents.body.contains("error")) << documents.raw;
}

TEST_F(LimitsServer, NoTicketTokenOrKeyReachesTheLogAndSigtermStopsCleanly) {
    // Made through this process, not the shared server, so that the login appears in the log read
    // below.
    const Player player = NewPlayerWithAccount(process->url);
    ASSERT_FALSE(player.idToken.empty());
    const Reply social = Post(process->url, "/Admin/SocialToken", {{"Name", Unique("logged-")}},
                              {{"X-SecretKey", servers.secretKey}});
    const std::string socialToken = social.body["data"].value("access_token", "");
    Send(process->url, "GET", "/me?access_token=" + socialToken, "", "", {});
    Send(process->url, "GET", "/v1/projects/p/databases/(default)/documents/PlayerId/x_" + player.playFabId,
         "", "", Bearer(player.idToken));
    // The wrong ticket contains the whole real one, so logging a rejected ticket would also be
    // found by the search.
    Post(process->url, "/Client/GetPlayerProfile", Json::object(), Ticket(player.ticket + "-wrong"));
    // Stopping comes before reading, so the log is complete; 0 also means that the process ended
    // by itself within the time allowed.
    EXPECT_EQ(process->Stop(), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("POST /Client/LoginWithAndroidDeviceID 200"), std::string::npos) << log;
    for (const std::string& secret :
         {player.ticket, player.idToken, player.refreshToken, servers.secretKey, socialToken}) {
        // Searching for an empty string always succeeds at position 0, which would look like a
        // leak.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
    }
}

}  // namespace
}  // namespace server::testing
