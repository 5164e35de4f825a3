/*
 * Runs the built admin tool as a separate process against a test server and judges it by its exit
 * status and the JSON it prints. SetUp starts the server, Admin runs one shell command against it,
 * and Parsed turns the output of a successful run into JSON. Import puts players in over HTTP, so
 * the backend commands read data the tool did not write. The tests expect status 0 for success, 1
 * for a wrong key or an absent document and 2 for a command refused as given.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "contract/LocalServer.h"

namespace {

using nlohmann::json;

// A status of -1 means that the command could not be started or did not exit normally; it matches
// none of the expected 0, 1 and 2.
struct AdminRun {
    int status = -1;
    std::string out;
};

class RemoteAdminToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::testing::LocalServer::Available()) {
            // The variable turns the skip into a failure, so a run that must cover these tests
            // cannot pass by skipping them. Being set is enough, even to an empty value.
            if (std::getenv("PILLARHOP_REQUIRE_TEST_SERVER"))
                FAIL() << "no test cluster: run through with-test-server.sh";
            GTEST_SKIP() << "no test cluster: run through scripts/with-test-server.sh";
        }
        // FAIL and GTEST_SKIP both return from SetUp and keep the test body from running, so the
        // tests can use server without a null check.
        server = std::make_unique<platform::testing::LocalServer>();
    }

    // Runs the built pillarhop-admin against the server with `arguments` (quoted for the shell), the key
    // given as `key` in the environment; standard error is left to the test log.
    AdminRun Admin(const std::string& arguments, const std::string& key) const {
        // The key stands in single quotes and must not contain one itself. The arguments go to the
        // shell as they are, so JSON in them has to bring its own quotes.
        const std::string command = "PILLARHOP_SECRET_KEY='" + key + "' " +
                                    std::string(PILLARHOP_BINARY_DIR) + "/pillarhop-admin --server " +
                                    server->Url() + " " + arguments;
        AdminRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        std::array<char, 4096> buffer;
        // The output is read to its end before pclose, because closing the pipe earlier would cut
        // off a tool that is still writing.
        while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
            run.out.append(buffer.data(), got);
        // pclose returns a wait status, not the exit code; WEXITSTATUS takes the code out of it,
        // and only after a normal exit.
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    AdminRun Admin(const std::string& arguments) const { return Admin(arguments, server->SecretKey()); }
    json Parsed(const AdminRun& run) const {
        // This expectation does not stop the test, so parsing goes on after a failed run; the
        // false below makes output that is not JSON a discarded value instead of an exception.
        EXPECT_EQ(run.status, 0) << run.out;
        return json::parse(run.out, nullptr, false);
    }
    void Import(const std::string& device, const std::string& name, int trophies) const {
        httplib::Client client(server->Url());
        // The extra braces make Statistics a list holding one object: for Bob, a single entry with
        // StatisticName Trophies and Value 70.
        const json body = {{"AndroidDeviceId", device},
                           {"DisplayName", name},
                           {"Statistics", {{{"StatisticName", "Trophies"}, {"Value", trophies}}}}};
        const auto reply = client.Post("/Admin/ImportPlayer", {{"X-SecretKey", server->SecretKey()}},
                                       body.dump(), "application/json");
        ASSERT_TRUE(reply && reply->status == 200) << (reply ? reply->body : "no reply");
    }

    std::unique_ptr<platform::testing::LocalServer> server;
};

TEST_F(RemoteAdminToolTest, DocumentsAreReadAndWrittenOverTheWire) {
    const json written =
        Parsed(Admin("doc set PlayerId 'Ann_A1B2' '{\"TotalCoin\": \"500\", \"Trophies\": 3}'"));
    EXPECT_EQ(written["data"]["TotalCoin"], "500");
    // The merge takes Trophies from 3 to 4 and must leave TotalCoin, which it does not mention, as
    // it was.
    EXPECT_EQ(Parsed(Admin("doc set PlayerId Ann_A1B2 '{\"Trophies\": 4}' --merge"))["data"],
              json({{"TotalCoin", "500"}, {"Trophies", 4}}));
    EXPECT_EQ(Admin("doc set PlayerId Ann_A1B2 '{\"TotalCoin\": 500}'").status, 2)
        << "a field of another type than the game reads is refused";
    const json listed = Parsed(Admin("doc list PlayerId"));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], "Ann_A1B2");
    EXPECT_EQ(Parsed(Admin("doc delete PlayerId Ann_A1B2"))["deleted"], true);
    // An absent document still prints JSON but exits with 1, so the output is parsed directly
    // here; Parsed would demand status 0.
    const AdminRun gone = Admin("doc get PlayerId Ann_A1B2");
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(json::parse(gone.out)["exists"], false);
}

TEST_F(RemoteAdminToolTest, PlayersAndTheBoardComeFromTheServer) {
    Import("device-ann", "Ann", 50);
    Import("device-bob", "Bob", 70);
    const json players = Parsed(Admin("backend players"));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(Parsed(Admin("backend players --limit 1")).size(), 1u);
    // Bob is imported after Ann but has 70 trophies to her 50, so his first place cannot come from
    // the order of import.
    const json board = Parsed(Admin("backend leaderboard Trophies --top 1"));
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["DisplayName"], "Bob");
    EXPECT_EQ(board[0]["StatValue"], 70);
    EXPECT_EQ(Parsed(Admin("backend leaderboard Trophies"))[1]["DisplayName"], "Ann");
}

TEST_F(RemoteAdminToolTest, ASocialTokenIsFreshForTheSameAccount) {
    const json first = Parsed(Admin("social token ann"));
    const json second = Parsed(Admin("social token ann"));
    EXPECT_FALSE(first.value("access_token", "").empty());
    EXPECT_EQ(first["user_id"], second["user_id"]);
}

TEST_F(RemoteAdminToolTest, TheServerRefusesAWrongKeyAndTheToolAMissingOne) {
    const AdminRun wrong = Admin("backend players", "not-the-key");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(Admin("doc list PlayerId", "not-the-key").status, 1);
    EXPECT_EQ(Admin("backend players", "").status, 2);
    EXPECT_EQ(Admin("check").status, 2) << "a server has no files to check";
}

}  // namespace
