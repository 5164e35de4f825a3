/*
 * Checks the game backend's client, server and admin calls over HTTP: who may call them, what
 * malformed requests get back, and whether two servers on one database behave as one. Tests write
 * through one base URL and read through the other, or send to both at once, so state kept in a
 * single server process would show up as a failure. Statistic and device names come from Unique,
 * so that boards and sign-ins hold only what the test itself put there.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "server/TestServer.h"

namespace server::testing {
namespace {

using Json = nlohmann::json;

class BackendServer : public ServerTest {};

TEST_F(BackendServer, CallsWithoutAValidTicketAreRefusedAndChangeNothing) {
    const Player player = NewPlayer(servers.url);
    // The display name "Intruder" is the trace looked for at the end of the test: if one refused
    // call had still been carried out, the player would have that name.
    const std::vector<std::pair<std::string, Json>> calls = {
        {"GetPlayerProfile", Json::object()},
        {"GetAccountInfo", Json::object()},
        {"UpdateUserTitleDisplayName", {{"DisplayName", "Intruder"}}},
        {"UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "Trophies"}, {"Value", 99}}}}}},
        {"GetLeaderboard", {{"StatisticName", "Trophies"}}},
        {"LinkAndroidDeviceID", {{"AndroidDeviceId", "stolen"}, {"ForceLink", true}}},
    };
    // What a set of headers must be answered with: no ticket at all and a ticket that is not valid
    // have different error names and codes.
    struct TicketCase {
        httplib::Headers headers;
        std::string error;
        int errorCode;
    };
    const TicketCase tickets[] = {
        {{}, "NotAuthenticated", 1074},
        {Ticket("not-a-ticket"), "InvalidSessionTicket", 1100},
        // A real ticket's digest is what the database keeps: it must not work as a ticket.
        {Ticket(player.ticket + "x"), "InvalidSessionTicket", 1100},
    };
    for (const auto& [method, body] : calls) {
        for (const TicketCase& ticket : tickets) {
            const Reply reply = Post(servers.url, "/Client/" + method, body, ticket.headers);
            EXPECT_EQ(reply.status, 401) << method;
            EXPECT_EQ(reply.body.value("error", ""), ticket.error) << method << ": " << reply.raw;
            EXPECT_EQ(reply.body.value("errorCode", 0), ticket.errorCode) << method;
            EXPECT_FALSE(reply.body.contains("data")) << method;
        }
    }
    // The same player's real ticket still works, and a new player has no display name, so the
    // field must be absent rather than empty.
    const Reply profile =
        Post(servers.url, "/Client/GetPlayerProfile", Json::object(), Ticket(player.ticket));
    ASSERT_EQ(profile.status, 200) << profile.raw;
    EXPECT_FALSE(profile.body["data"]["PlayerProfile"].contains("DisplayName"));
}

TEST_F(BackendServer, OperatorCallsNeedTheOperatorKey) {
    const std::vector<std::pair<std::string, Json>> calls = {
        {"/Server/GetLeaderboard", {{"StatisticName", "Trophies"}}},
        {"/Admin/ListPlayers", {{"Limit", 5}}},
        {"/Admin/ImportPlayer", {{"DisplayName", "Seeded"}}},
        {"/Admin/SocialToken", {{"Name", Unique("operator-made-")}}},
    };
    const Player player = NewPlayer(servers.url);
    // No key, a key one character too long, an empty key, and a player's ticket sent under both
    // header names.
    const httplib::Headers refused[] = {{},
                                        {{"X-SecretKey", servers.secretKey + "x"}},
                                        {{"X-SecretKey", ""}},
                                        // A player's ticket is no operator key.
                                        {{"X-SecretKey", player.ticket}, {"X-Authorization", player.ticket}}};
    for (const auto& [path, body] : calls) {
        for (const auto& headers : refused) {
            const Reply reply = Post(servers.url, path, body, headers);
            EXPECT_EQ(reply.status, 401) << path;
            EXPECT_EQ(reply.body.value("error", ""), "NotAuthorized") << path << ": " << reply.raw;
        }
        // The same body with the real key has to succeed, which proves that the 401s above came
        // from the key and not from the request.
        const Reply allowed = Post(servers.url, path, body, {{"X-SecretKey", servers.secretKey}});
        EXPECT_EQ(allowed.status, 200) << path << ": " << allowed.raw;
    }
}

TEST_F(BackendServer, TwoServersOnOneDatabaseServeTheSamePlayers) {
    const Player player = NewPlayer(servers.url);
    // A statistic name of its own keeps other players off the board, so exactly one row at
    // position 0 can be expected.
    const std::string statistic = Unique("Stat");
    const Reply named = Post(servers.url2, "/Client/UpdateUserTitleDisplayName", {{"DisplayName", "Shared"}},
                             Ticket(player.ticket));
    ASSERT_EQ(named.status, 200) << named.raw;
    ASSERT_EQ(Post(servers.url2, "/Client/UpdatePlayerStatistics",
                   {{"Statistics", {{{"StatisticName", statistic}, {"Value", 42}}}}}, Ticket(player.ticket))
                  .status,
              200);
    // Written through the second server, read through the first. `ShowDisplayName` asks for the
    // name that is checked in the row's `Profile`.
    const Reply board =
        Post(servers.url, "/Client/GetLeaderboard",
             {{"StatisticName", statistic}, {"ProfileConstraints", {{"ShowDisplayName", true}}}},
             Ticket(player.ticket));
    ASSERT_EQ(board.status, 200) << board.raw;
    ASSERT_EQ(board.body["data"]["Leaderboard"].size(), 1u);
    const Json& row = board.body["data"]["Leaderboard"][0];
    EXPECT_EQ(row["PlayFabId"], player.playFabId);
    EXPECT_EQ(row["StatValue"], 42);
    EXPECT_EQ(row["Position"], 0);
    EXPECT_EQ(row["Profile"]["DisplayName"], "Shared");
}

TEST_F(BackendServer, OneNewDeviceSignedInAtOnceThroughTwoServersMakesOnePlayer) {
    const std::string device = Unique("racing-device-");
    constexpr int kClients = 8;
    // Sized before the threads start, so each thread assigns its own element and the vector never
    // reallocates under them; no lock is needed.
    std::vector<Reply> replies(kClients);
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            // Even clients use the first server and odd ones the second, four each, so the race is
            // between processes' requests on the database and not only within one server.
            replies[static_cast<std::size_t>(i)] =
                Post(i % 2 ? servers.url2 : servers.url, "/Client/LoginWithAndroidDeviceID",
                     {{"TitleId", kTitle}, {"AndroidDeviceId", device}, {"CreateAccount", true}});
        });
    }
    // The replies may be read only after the joins, which also make the threads' writes visible
    // here.
    for (auto& client : clients) client.join();
    std::set<std::string> ids;
    int created = 0;
    for (const Reply& reply : replies) {
        // Clients that lose the race must still be signed in; an error for them is a failure even
        // if just one player was made.
        ASSERT_EQ(reply.status, 200) << reply.raw;
        ids.insert(reply.body["data"]["PlayFabId"].get<std::string>());
        created += reply.body["data"]["NewlyCreated"].get<bool>() ? 1 : 0;
    }
    // Equal ids collapse in the set, so one entry means all eight replies named the same player,
    // and exactly one of them may claim to have created it.
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(created, 1);
}

// Places come from seeks in the board's index; they must agree with the plain top of the board,
// ties broken the same way, at the top, the middle and the end.
TEST_F(BackendServer, TheBoardAroundAPlayerAgreesWithTheWholeBoard) {
    const std::string statistic = Unique("Seek");
    std::vector<std::string> ids;
    // `(i * 7) % 10` runs through 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and repeats. Over 25 players the
    // values 0, 1, 4, 7 and 8 occur three times and the others twice, so every place on the board
    // is part of a tie.
    for (int i = 0; i < 25; ++i) {
        const Reply made = Post(servers.url, "/Admin/ImportPlayer",
                                {{"AndroidDeviceId", Unique("seeded-")},
                                 {"Statistics", {{{"StatisticName", statistic}, {"Value", (i * 7) % 10}}}}},
                                {{"X-SecretKey", servers.secretKey}});
        ASSERT_EQ(made.status, 200) << made.raw;
        ids.push_back(made.body["data"]["PlayFabId"].get<std::string>());
    }
    // The viewer has no value for this statistic and so takes no row: the board stays at 25.
    const Player viewer = NewPlayer(servers.url);
    const Reply whole = Post(servers.url, "/Client/GetLeaderboard",
                             {{"StatisticName", statistic}, {"MaxResultsCount", 100}}, Ticket(viewer.ticket));
    ASSERT_EQ(whole.status, 200) << whole.raw;
    const Json& board = whole.body["data"]["Leaderboard"];
    ASSERT_EQ(board.size(), 25u);
    // Only the falling order of the values is checked here. The order among equal values is taken
    // from this reply, and the calls around a player have to repeat it.
    for (std::size_t i = 1; i < board.size(); ++i)
        EXPECT_GE(board[i - 1]["StatValue"], board[i]["StatValue"]);
    // One row, an even count and an odd count, each at both ends of the board, next to them and in
    // the middle.
    for (const int count : {1, 4, 5}) {
        for (std::size_t place :
             {std::size_t{0}, std::size_t{1}, std::size_t{12}, std::size_t{23}, std::size_t{24}}) {
            const Reply around = Post(servers.url2, "/Client/GetLeaderboardAroundPlayer",
                                      {{"StatisticName", statistic},
                                       {"PlayFabId", board[place]["PlayFabId"]},
                                       {"MaxResultsCount", count}},
                                      Ticket(viewer.ticket));
            ASSERT_EQ(around.status, 200) << around.raw;
            // The player has (count - 1) / 2 rows above, cut off at the top. Count 4 at place 12
            // gives 1 above, so rows 11 to 14; count 5 at place 1 starts at 0. The comparison
            // comes first because the subtraction is unsigned and would wrap.
            const std::size_t start =
                place >= std::size_t((count - 1) / 2) ? place - std::size_t((count - 1) / 2) : 0;
            // At the end of the board the window is cut short, not moved up: count 5 at place 24
            // covers 22 to 24, three rows.
            const std::size_t end = std::min(board.size(), start + std::size_t(count));
            const Json& rows = around.body["data"]["Leaderboard"];
            ASSERT_EQ(rows.size(), end - start) << "count " << count << " place " << place;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i]["PlayFabId"], board[start + i]["PlayFabId"]) << count << "/" << place;
                // `Position` is the place on the whole board, not within the returned window.
                EXPECT_EQ(rows[i]["Position"], start + i) << count << "/" << place;
            }
        }
    }
}

TEST_F(BackendServer, MalformedRequestsGetTheBackendsErrorBody) {
    const Player player = NewPlayer(servers.url);
    struct BodyCase {
        std::string method;
        std::string body;
        std::string error;
    };
    std::string accented;
    // The doubled backslash keeps the escape as six characters of JSON text, so it is the server
    // that turns each one into a single character.
    for (int i = 0; i < 26; ++i) accented += "\\u00e9";
    // 4294967296 is 2^32, one more than 32 bits can hold, and 101 is one more than the 100 rows
    // another test is allowed to ask for. A wrong title and an unknown method have error names of
    // their own.
    const BodyCase cases[] = {
        {"LoginWithAndroidDeviceID", "not json", "InvalidParams"},
        {"LoginWithAndroidDeviceID", "[1,2]", "InvalidParams"},
        {"LoginWithAndroidDeviceID", R"({"TitleId":5,"AndroidDeviceId":"x"})", "InvalidParams"},
        {"LoginWithAndroidDeviceID", R"({"TitleId":"OTHER","AndroidDeviceId":"x","CreateAccount":true})",
         "InvalidTitleId"},
        {"LoginWithAndroidDeviceID", R"({"TitleId":"PILLARHOP","AndroidDeviceId":""})", "InvalidParams"},
        {"UpdatePlayerStatistics", R"({"Statistics":[{"StatisticName":"T","Value":4294967296}]})",
         "InvalidParams"},
        {"UpdatePlayerStatistics", R"({"Statistics":"lots"})", "InvalidParams"},
        {"GetLeaderboard", R"({"StatisticName":"T","MaxResultsCount":101})", "InvalidParams"},
        {"GetLeaderboard", R"({"StatisticName":"T","StartPosition":-1})", "InvalidParams"},
        {"GetLeaderboard", R"({"StatisticName":"T","MaxResultsCount":"ten"})", "InvalidParams"},
        // 26 characters of two bytes each: too long, counted in characters.
        {"UpdateUserTitleDisplayName", R"({"DisplayName":")" + accented + R"("})", "InvalidParams"},
        {"NoSuchMethod", "{}", "APINotFound"},
    };
    for (const BodyCase& c : cases) {
        // Send passes the text through as it is, which the bodies that are not JSON need. The
        // valid ticket goes along each time so that a missing ticket cannot be the cause of the
        // refusal.
        const Reply reply = Send(servers.url, "POST", "/Client/" + c.method, c.body, "application/json",
                                 Ticket(player.ticket));
        EXPECT_GE(reply.status, 400) << c.body;
        // `value` throws on anything but an object, so a reply of another shape has to stop the
        // test here with its raw text.
        ASSERT_TRUE(reply.body.is_object()) << c.body << ": " << reply.raw;
        EXPECT_EQ(reply.body.value("error", ""), c.error) << c.body << ": " << reply.raw;
        EXPECT_FALSE(reply.body.value("errorMessage", "").empty()) << c.body;
    }
}

}  // namespace
}  // namespace server::testing
