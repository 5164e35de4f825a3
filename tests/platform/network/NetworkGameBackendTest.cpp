/*
 * Runs NetworkGameBackend against a ScriptedServer to check sign-in, the session ticket, error
 * mapping, retries and replies that arrive too late. Most calls need a session, so tests sign in
 * first and then change what the server answers, which SignedInThenAnswer does in one step. Two
 * parameterised suites go through error bodies and malformed replies. The fixture's queue carries
 * the answers back to the test, so a callback runs when the queue is worked.
 */
#include "platform/network/NetworkGameBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/network/ScriptedServer.h"

namespace platform::backend {
namespace {

using nlohmann::json;
using platform::testing::Answer;
using platform::testing::Await;
using platform::testing::ScriptedServer;

// Takes the body as text, not as JSON, so that the malformed cases can send what no JSON value
// would produce.
ScriptedServer::Reply Reply(int status, const std::string& body) {
    ScriptedServer::Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// Wraps the payload in the envelope of a successful reply. For instance, Data(kLogin) puts the
// ticket at data.SessionTicket, one level below the top.
ScriptedServer::Reply Data(const json& data) {
    return Reply(200, json{{"code", 200}, {"status", "OK"}, {"data", data}}.dump());
}

const json kLogin = {
    {"PlayFabId", "A1B2C3D4E5F60708"}, {"SessionTicket", "ticket-of-ann"}, {"NewlyCreated", true}};

class NetworkGameBackendTest : public ::testing::Test {
protected:
    // The backend is built in the constructor body because it needs the server's address. The
    // short first backoff keeps the retry test quick.
    NetworkGameBackendTest() {
        network::RetryPolicy retry;
        retry.firstBackoff = std::chrono::milliseconds(10);
        backend = std::make_unique<NetworkGameBackend>(
            queue, http, NetworkGameBackend::Options{server.Url(), retry, nullptr});
    }

    Answer<LoginResult> SignIn() {
        return Await<LoginResult>(queue, [&](auto onSuccess, auto onFailure) {
            // The values are positional, so their order matters: title, device id, whether to
            // create an account, then the info flags, of which the first asks for the player
            // profile.
            backend->LoginWithAndroidDeviceID({"PILLAR", "device-1", true, {true, false}}, onSuccess,
                                              onFailure);
        });
    }
    Answer<GetLeaderboardResult> Board() {
        return Await<GetLeaderboardResult>(queue, [&](auto onSuccess, auto onFailure) {
            // Also positional: 10 is sent as MaxResultsCount, and the first flag as
            // ShowDisplayName.
            backend->GetLeaderboard({"Trophies", 0, 10, {true, false}}, onSuccess, onFailure);
        });
    }
    // Signs in against a server that accepts it, then answers everything else with `reply`.
    void SignedInThenAnswer(const ScriptedServer::Reply& reply) {
        // The reply is captured by copy, because the handler stays installed after this function
        // has returned.
        server.Handle([reply](const ScriptedServer::Request& request) {
            return request.path == "/Client/LoginWithAndroidDeviceID" ? Data(kLogin) : reply;
        });
        // A failed ASSERT here leaves this helper only, so the calling test would carry on without
        // a session.
        ASSERT_TRUE(SignIn().value);
    }

    engine::MainThreadQueue queue;
    ScriptedServer server;
    // The first option works out to 65536, well below the 200000 letters of the Huge reply.
    std::shared_ptr<engine::CurlHttpClient> http =
        std::make_shared<engine::CurlHttpClient>(queue, engine::CurlHttpClient::Options{64u << 10, {}});
    std::unique_ptr<NetworkGameBackend> backend;
};

// Follows one session from start to end: a call before sign-in, the sign-in, a call with the
// ticket, and the moment the credentials are forgotten.
TEST_F(NetworkGameBackendTest, SignsInWithoutATicketAndSendsTheTicketFromThenOn) {
    server.Handle([](const ScriptedServer::Request& request) {
        if (request.path == "/Client/LoginWithAndroidDeviceID") return Data(kLogin);
        // The second row has no Profile, and its score is negative. Both have to come through
        // without spoiling the first row.
        return Data({{"Leaderboard",
                      {{{"PlayFabId", "A1"},
                        {"DisplayName", "Ann"},
                        {"StatValue", 50},
                        {"Position", 0},
                        {"Profile", {{"PlayerId", "A1"}, {"DisplayName", "Ann"}}}},
                       {{"PlayFabId", "B2"}, {"DisplayName", "Bob"}, {"StatValue", -3}, {"Position", 1}}}}});
    });
    // Without a session the backend answers by itself, with NotAuthenticated, and the server sees
    // nothing.
    auto early = Board();
    ASSERT_TRUE(early.error);
    EXPECT_EQ(early.error->code, ErrorCode::NotAuthenticated);
    EXPECT_TRUE(server.Requests().empty()) << "a call without a session is not sent";

    auto login = SignIn();
    ASSERT_TRUE(login.value) << login.error->ErrorMessage;
    EXPECT_EQ(login.value->SessionTicket, "ticket-of-ann");
    EXPECT_TRUE(login.value->NewlyCreated);
    EXPECT_TRUE(backend->IsClientLoggedIn());
    EXPECT_EQ(backend->LoggedInPlayFabId(), "A1B2C3D4E5F60708");

    auto board = Board();
    ASSERT_TRUE(board.value) << board.error->ErrorMessage;
    ASSERT_EQ(board.value->Leaderboard.size(), 2u);
    EXPECT_EQ(board.value->Leaderboard[0].Profile.DisplayName, "Ann");
    EXPECT_EQ(board.value->Leaderboard[1].StatValue, -3);
    // With no Profile in the reply, the player id is taken from the row's own PlayFabId, "B2".
    EXPECT_EQ(board.value->Leaderboard[1].Profile.PlayerId, "B2") << "the player id is always filled";

    const auto requests = server.Requests();
    // The early call left no trace, so request 0 is the sign-in and request 1 the leaderboard.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_FALSE(requests[0].HasHeader("X-Authorization")) << "sign-ins carry no session";
    const json login_body = json::parse(requests[0].body);
    EXPECT_EQ(login_body["TitleId"], "PILLAR");
    EXPECT_EQ(login_body["AndroidDeviceId"], "device-1");
    EXPECT_EQ(login_body["CreateAccount"], true);
    EXPECT_EQ(login_body["InfoRequestParameters"]["GetPlayerProfile"], true);
    // SignIn() gives values for two flags, yet ten entries go out, so flags that are left at their
    // defaults are sent as well.
    EXPECT_EQ(login_body["InfoRequestParameters"].size(), 10u);
    EXPECT_EQ(requests[1].path, "/Client/GetLeaderboard");
    EXPECT_EQ(requests[1].Header("X-Authorization"), "ticket-of-ann");
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
    const json board_body = json::parse(requests[1].body);
    EXPECT_EQ(board_body["StatisticName"], "Trophies");
    EXPECT_EQ(board_body["MaxResultsCount"], 10);
    EXPECT_EQ(board_body["ProfileConstraints"]["ShowDisplayName"], true);

    backend->ForgetAllCredentials();
    EXPECT_FALSE(backend->IsClientLoggedIn());
}

// Status is the HTTP status, which can disagree with the body. An empty detailField means the case
// makes no check of the error details.
struct ErrorCase {
    std::string name;
    int status;
    json body;
    ErrorCode code;
    std::string detailField;
};
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class BackendErrors : public NetworkGameBackendTest, public ::testing::WithParamInterface<ErrorCase> {};

// The body says what went wrong, whatever the HTTP status.
TEST_P(BackendErrors, AreReadFromTheBody) {
    // The sign-in comes first because a call without a session fails locally with
    // NotAuthenticated, and the scripted error would never be fetched.
    SignedInThenAnswer(Reply(GetParam().status, GetParam().body.dump()));
    auto answer = Await<UpdateUserTitleDisplayNameResult>(queue, [&](auto onSuccess, auto onFailure) {
        backend->UpdateUserTitleDisplayName({"ab"}, onSuccess, onFailure);
    });
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, GetParam().code) << answer.error->ErrorMessage;
    if (!GetParam().detailField.empty()) {
        ASSERT_TRUE(answer.error->ErrorDetails.contains(GetParam().detailField));
        // The details map a field name to a list of messages, and the scripted body holds one
        // message for the field.
        EXPECT_EQ(answer.error->ErrorDetails.at(GetParam().detailField).size(), 1u);
    }
}

// Gives the error both a name and a number, with the name doubling as the message, so a case can
// make the two disagree.
json Error(int code, const char* name, int number) {
    return {{"code", code},
            {"status", "BadRequest"},
            {"error", name},
            {"errorCode", number},
            {"errorMessage", name}};
}

// ByNumberOnly pairs an unfamiliar name with 1001 and expects NotFound, so the number must be
// enough. ErrorInAnOkReply has 200 both as HTTP status and as code, so the error fields alone have
// to mark the failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackendErrors,
    ::testing::Values(
        ErrorCase{"InvalidParamsWithDetails", 400,
                  [] {
                      // The lambda is called on the spot, since the details have to be added to
                      // the common body before the case is built.
                      json body = Error(400, "InvalidParams", 1000);
                      body["errorDetails"] = {{"DisplayName", {"3 to 25 characters"}}};
                      return body;
                  }(),
                  ErrorCode::InvalidArgument, "DisplayName"},
        ErrorCase{"NameTaken", 400, Error(400, "NameNotAvailable", 1058), ErrorCode::AlreadyExists, ""},
        ErrorCase{"UnknownTicket", 401, Error(401, "InvalidSessionTicket", 1100), ErrorCode::NotAuthenticated,
                  ""},
        ErrorCase{"ByNumberOnly", 400, Error(400, "SomethingRenamed", 1001), ErrorCode::NotFound, ""},
        ErrorCase{"ErrorInAnOkReply", 200, Error(200, "LinkedAccountAlreadyClaimed", 1012),
                  ErrorCode::AlreadyExists, ""},
        ErrorCase{"ThrottledPastTheBudget", 429,
                  [] {
                      json body = Error(429, "APIClientRequestRateLimitExceeded", 1199);
                      // The server asks for a wait of 8 seconds, and the caller is to get
                      // Unavailable rather than a success.
                      body["retryAfterSeconds"] = 8;
                      return body;
                  }(),
                  ErrorCode::Unavailable, ""}),
    [](const auto& info) { return info.param.name; });

struct MalformedCase {
    std::string name;
    ScriptedServer::Reply reply;
};
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedReplies : public NetworkGameBackendTest,
                         public ::testing::WithParamInterface<MalformedCase> {};

// Tries each reply twice: as the answer to the sign-in, where no half-made session may remain, and
// as the answer to a leaderboard call within a good session.
TEST_P(MalformedReplies, FailClearlyAndLeaveNoSession) {
    server.Handle([](const ScriptedServer::Request&) { return GetParam().reply; });
    auto login = SignIn();
    ASSERT_TRUE(login.error) << "a malformed sign-in reply was taken";
    EXPECT_FALSE(login.error->ErrorMessage.empty());
    EXPECT_FALSE(backend->IsClientLoggedIn());

    // Signing in must work here although the sign-in just before it failed, so this also shows
    // that a failure does not block the next try.
    SignedInThenAnswer(GetParam().reply);
    auto board = Board();
    ASSERT_TRUE(board.error) << "a malformed board was taken";
    EXPECT_NE(board.error->ErrorMessage.find("game backend"), std::string::npos) << board.error->ErrorMessage;
}

// Nested(3) gives "[[[]]]", which is balanced and therefore valid JSON at any depth.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each reply serves as sign-in and as leaderboard, so WrongTypes spoils the fields of both.
// OutOfRange uses 4294967296, which is 2 to the power of 32; cut down to 32 bits it would pass as
// a score of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedReplies,
    ::testing::Values(
        MalformedCase{"Truncated", Reply(200, R"({"code":200,"data":{"PlayFabId":"A1","Sess)")},
        MalformedCase{"NotJson", Reply(200, "<html>gateway</html>")},
        MalformedCase{"NotAnObject", Reply(200, "[1,2,3]")},
        MalformedCase{"NoData", Reply(200, R"({"code":200,"status":"OK"})")},
        MalformedCase{
            "WrongTypes",
            Data({{"PlayFabId", 5}, {"SessionTicket", true}, {"Leaderboard", {{{"StatValue", "high"}}}}})},
        MalformedCase{"OutOfRange", Data({{"Leaderboard", {{{"StatValue", 4294967296LL}}}}})},
        MalformedCase{"DeeplyNested", Reply(200, R"({"code":200,"data":)" + Nested(100000) + "}")},
        MalformedCase{"Huge",
                      Reply(200, R"({"code":200,"data":{"x":")" + std::string(200000, 'x') + R"("}})")}),
    [](const auto& info) { return info.param.name; });

// Reading a leaderboard twice does no harm, so a 503 is tried again. A sign-in may already have
// created an account when its reply is lost, so it is sent once.
TEST_F(NetworkGameBackendTest, ReadsAreRetriedButSignInsAreNot) {
    int boards = 0;
    server.Handle([&boards](const ScriptedServer::Request& request) {
        if (request.path == "/Client/LoginWithAndroidDeviceID") return Reply(503, "{}");
        return ++boards < 3 ? Reply(503, R"({"code":503,"error":"ServiceUnavailable","errorCode":1123})")
                            : Data({{"Leaderboard", json::array()}});
    });
    auto login = SignIn();
    ASSERT_TRUE(login.error);
    EXPECT_EQ(login.error->code, ErrorCode::Unavailable);
    EXPECT_EQ(server.Count("/Client/LoginWithAndroidDeviceID"), 1)
        << "a lost sign-in reply may hide a new account";

    SignedInThenAnswer(Data({}));
    // Replaces the handler now that the session exists. A bare "{}" names no error, so the HTTP
    // status has to be enough to cause a retry.
    server.Handle([&boards](const ScriptedServer::Request&) {
        return ++boards < 3 ? Reply(503, "{}") : Data({{"Leaderboard", json::array()}});
    });
    // With the count at 0, requests 1 and 2 get a 503 and request 3 gets the board, which makes
    // three in total.
    boards = 0;
    auto board = Board();
    ASSERT_TRUE(board.value) << board.error->ErrorMessage;
    EXPECT_EQ(server.Count("/Client/GetLeaderboard"), 3);
}

TEST_F(NetworkGameBackendTest, AReplyAfterTheClientIsGoneIsDropped) {
    ScriptedServer::Reply slow = Data(kLogin);
    // The delay keeps the reply on its way until the backend has been destroyed.
    slow.delay = std::chrono::milliseconds(200);
    server.Handle([slow](const ScriptedServer::Request&) { return slow; });
    int answers = 0;
    // Success and failure raise the same counter, so either callback would be noticed.
    backend->LoginWithAndroidDeviceID(
        {"PILLAR", "d", true, {}}, [&answers](const LoginResult&) { ++answers; },
        [&answers](const ServiceError&) { ++answers; });
    backend.reset();
    // Waits for the reply to reach the queue and then runs it. Without this, the count could be 0
    // merely because nothing had arrived yet.
    ASSERT_TRUE(queue.WaitForExpected(std::chrono::seconds(5)));
    queue.Drain();
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace platform::backend
