#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace server::testing {

// What scripts/with-test-server.sh started: two servers on one throwaway database.
struct TestServers {
    std::string url;
    std::string url2;
    std::string secretKey;
    std::string database;
    std::string binary;
};

// The exception check follows json's noexcept default constructor into a throw that a null value never
// reaches, so it takes the implicit constructor here for one that can throw.
struct Reply {  // NOLINT(bugprone-exception-escape)
    int status = 0;
    nlohmann::json body;
    std::string raw;
    httplib::Headers headers;
};

// The base of every test that talks to a running server. Without the servers a test is skipped, unless
// PILLARHOP_REQUIRE_TEST_SERVER is set (scripts/test.sh sets it), where that is a failure.
class ServerTest : public ::testing::Test {
protected:
    static constexpr const char* kTitle = "PILLARHOP";
    static constexpr const char* kProject = "pillarhop";

    void SetUp() override {
        const char* url = std::getenv("PILLARHOP_TEST_SERVER_URL");
        if (!url) {
            if (std::getenv("PILLARHOP_REQUIRE_TEST_SERVER")) {
                FAIL() << "PILLARHOP_TEST_SERVER_URL is not set: run the tests through "
                          "scripts/with-test-server.sh";
            }
            GTEST_SKIP() << "no test server: run through scripts/with-test-server.sh";
        }
        servers.url = url;
        servers.url2 = Env("PILLARHOP_TEST_SERVER_URL2");
        servers.secretKey = Env("PILLARHOP_TEST_SECRET_KEY");
        servers.database = Env("PILLARHOP_TEST_DB");
        servers.binary = Env("PILLARHOP_TEST_SERVER_BIN");
    }

    static std::string Env(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "";
    }

    static Reply Send(const std::string& base, const std::string& method, const std::string& path,
                      const std::string& body, const std::string& contentType,
                      const httplib::Headers& headers) {
        httplib::Client client(base);
        client.set_connection_timeout(10, 0);
        client.set_read_timeout(30, 0);
        httplib::Result result = method == "GET"      ? client.Get(path.c_str(), headers)
                                 : method == "DELETE" ? client.Delete(path.c_str(), headers)
                                 : method == "PATCH"
                                     ? client.Patch(path.c_str(), headers, body, contentType.c_str())
                                     : client.Post(path.c_str(), headers, body, contentType.c_str());
        Reply reply;
        if (!result) {
            ADD_FAILURE() << method << " " << path << ": " << httplib::to_string(result.error());
            return reply;
        }
        reply.status = result->status;
        reply.raw = result->body;
        reply.headers = result->headers;
        reply.body = nlohmann::json::parse(result->body, nullptr, false);
        return reply;
    }
    static Reply Post(const std::string& base, const std::string& path, const nlohmann::json& body,
                      const httplib::Headers& headers = {}) {
        return Send(base, "POST", path, body.dump(), "application/json", headers);
    }

    // A name no other test uses, so tests share the database without seeing each other.
    static std::string Unique(const std::string& prefix) {
        std::random_device random;
        return prefix + std::to_string(random()) + std::to_string(random());
    }

    // A backend player signed in on a fresh device.
    struct Player {
        std::string playFabId;
        std::string ticket;
        std::string idToken;
        std::string refreshToken;
    };
    Player NewPlayer(const std::string& base) {
        Player player;
        const Reply login =
            Post(base, "/Client/LoginWithAndroidDeviceID",
                 {{"TitleId", kTitle}, {"AndroidDeviceId", Unique("device-")}, {"CreateAccount", true}});
        EXPECT_EQ(login.status, 200) << login.raw;
        player.playFabId = login.body["data"].value("PlayFabId", "");
        player.ticket = login.body["data"].value("SessionTicket", "");
        return player;
    }
    // The same player with an account of the account service tied to it, and that account's tokens.
    Player NewPlayerWithAccount(const std::string& base) {
        Player player = NewPlayer(base);
        const Reply signUp = Post(base, "/v1/accounts:signUp?key=test", {{"returnSecureToken", true}});
        EXPECT_EQ(signUp.status, 200) << signUp.raw;
        const Reply linked = Post(base, "/v1/accounts:signInWithIdp?key=test",
                                  {{"postBody", "access_token=" + player.ticket + "&providerId=playfab.com"},
                                   {"requestUri", "http://localhost"},
                                   {"returnSecureToken", true},
                                   {"idToken", signUp.body.value("idToken", "")}});
        EXPECT_EQ(linked.status, 200) << linked.raw;
        player.idToken = linked.body.value("idToken", "");
        player.refreshToken = linked.body.value("refreshToken", "");
        return player;
    }

    static httplib::Headers Ticket(const std::string& ticket) { return {{"X-Authorization", ticket}}; }
    static httplib::Headers Bearer(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }

    TestServers servers;
};

}  // namespace server::testing
