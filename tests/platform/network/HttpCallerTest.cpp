/*
 * Checks when an HTTP call is repeated, how long it waits in between and what its caller finally
 * gets. A test scripts the local server's replies, sends one request through an HttpCaller, and
 * the fixture pumps the queue until the answer arrives. The number of requests the server saw and
 * the time taken then show which retries happened. The table covers the choice by status and by
 * Repeat, and the single tests cover Retry-After, the time budget, refused connections and a
 * caller destroyed early.
 */
#include "platform/network/HttpCaller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/network/ScriptedServer.h"

namespace platform::network {
namespace {

using platform::testing::ScriptedServer;
using Clock = std::chrono::steady_clock;

struct RetryCase {
    std::string name;
    // Replies in order; the last one repeats.
    std::vector<ScriptedServer::Reply> replies;
    Repeat repeat;
    // Counts the first attempt too, so 1 means no retry.
    int expectedRequests;
    long expectedStatus;
};

// GoogleTest finds this by its name and argument type and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }

ScriptedServer::Reply Status(int status, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return {
        status, R"({"status":)" + std::to_string(status) + "}", "application/json", std::move(headers), {}};
}

class HttpCallerTest : public ::testing::Test {
protected:
    // Waits are short enough for quick tests. The tests' time limits and request counts are worked
    // out from these numbers, so change them together.
    static RetryPolicy Fast() {
        RetryPolicy policy;
        policy.timeout = std::chrono::milliseconds(3000);
        policy.firstBackoff = std::chrono::milliseconds(20);
        policy.budget = std::chrono::milliseconds(5000);
        policy.maxAttempts = 4;
        return policy;
    }

    void Script(const std::vector<ScriptedServer::Reply>& replies) {
        // The handler outlives this method, so it shares ownership of the counter. Being atomic,
        // the counter gives each request its own index even when requests overlap.
        auto next = std::make_shared<std::atomic<std::size_t>>(0);
        server.Handle([replies, next](const ScriptedServer::Request&) {
            const std::size_t at = (*next)++;
            // Past the end, the last reply repeats: with two replies, the third request has index
            // 2 and gets reply 1. The list must not be empty, since size() - 1 would wrap around
            // and index 0 would not exist.
            return replies[std::min(at, replies.size() - 1)];
        });
    }

    struct Result {
        engine::HttpResponse response;
        std::chrono::milliseconds took{0};
        int answers = 0;
    };
    // Sends one POST and blocks until its first answer. If none arrives, `answers` stays 0 and the
    // response is a default one.
    Result Send(HttpCaller& caller, Repeat repeat, const std::string& url) {
        Result result;
        const auto started = Clock::now();
        engine::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.body = "{}";
        caller.Send(request, repeat, [&](engine::HttpResponse response) {
            result.response = std::move(response);
            // Measured inside the callback, so time spent in the pump afterwards does not count.
            result.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            ++result.answers;
        });
        platform::testing::PumpUntil(queue, [&] { return result.answers > 0; });
        return result;
    }

    engine::MainThreadQueue queue;
    ScriptedServer server;
    // Declared after the queue it is given, so it is destroyed first.
    std::shared_ptr<engine::CurlHttpClient> http = std::make_shared<engine::CurlHttpClient>(queue);
};

class RetryTable : public HttpCallerTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryTable, RetriesOnlyTransientFailuresOfRepeatableCalls) {
    Script(GetParam().replies);
    HttpCaller caller(queue, http, Fast(), "test service");
    const Result result = Send(caller, GetParam().repeat, server.Url() + "/Client/Call");
    EXPECT_EQ(result.answers, 1);
    EXPECT_EQ(result.response.status, GetParam().expectedStatus);
    EXPECT_EQ(server.Count("/Client/Call"), GetParam().expectedRequests);
}

// The case with only a 500 makes 4 requests because Fast() allows 4 attempts, and the caller then
// gets that 500. The cases that must not retry have a 200 waiting as second reply, so a wrong
// retry would change both the count and the status.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryTable,
    ::testing::Values(
        RetryCase{"UnavailableThenOk", {Status(503), Status(503), Status(200)}, Repeat::Safe, 3, 200},
        RetryCase{"TimeoutStatusThenOk", {Status(408), Status(200)}, Repeat::Safe, 2, 200},
        RetryCase{"ThrottledThenOk", {Status(429), Status(200)}, Repeat::Safe, 2, 200},
        RetryCase{"ServerErrorUntilAttemptsRunOut", {Status(500)}, Repeat::Safe, 4, 500},
        RetryCase{"NeverRepeatsAWrite", {Status(503), Status(200)}, Repeat::Never, 1, 503},
        RetryCase{"ARefusalIsFinal", {Status(400), Status(200)}, Repeat::Safe, 1, 400},
        RetryCase{"NotFoundIsFinal", {Status(404), Status(200)}, Repeat::Safe, 1, 404}),
    [](const auto& info) { return info.param.name; });

TEST_F(HttpCallerTest, HonoursARetryAfterThatFitsTheBudget) {
    Script({Status(429, {{"Retry-After", "1"}}), Status(200)});
    HttpCaller caller(queue, http, Fast(), "test service");
    const Result result = Send(caller, Repeat::Safe, server.Url() + "/Client/Call");
    EXPECT_EQ(result.response.status, 200);
    // The ordinary first wait is at most 20 ms, so only the header's one second can explain this
    // delay. The limit leaves 50 ms of slack.
    EXPECT_GE(result.took, std::chrono::milliseconds(950)) << "the retry came before the service allowed it";
    EXPECT_EQ(server.Count("/Client/Call"), 2);
}

TEST_F(HttpCallerTest, ARetryAfterBeyondTheBudgetEndsTheCallAtOnce) {
    // Sixty seconds is far beyond the 5 second budget, so the 429 itself is the answer and the 200
    // is never asked for.
    Script({Status(429, {{"Retry-After", "60"}}), Status(200)});
    HttpCaller caller(queue, http, Fast(), "test service");
    const Result result = Send(caller, Repeat::Safe, server.Url() + "/Client/Call");
    EXPECT_EQ(result.response.status, 429);
    EXPECT_LT(result.took, std::chrono::milliseconds(2000));
    EXPECT_EQ(server.Count("/Client/Call"), 1);
}

TEST_F(HttpCallerTest, BacksOffMoreEachTimeAndStopsWithinTheBudget) {
    Script({Status(503)});
    RetryPolicy policy = Fast();
    policy.firstBackoff = std::chrono::milliseconds(200);
    policy.budget = std::chrono::milliseconds(700);
    // High enough that the budget, not the number of attempts, ends the call.
    policy.maxAttempts = 10;
    HttpCaller caller(queue, http, policy, "test service");
    const Result result = Send(caller, Repeat::Safe, server.Url() + "/Client/Call");
    EXPECT_EQ(result.response.status, 503);
    EXPECT_LT(result.took, std::chrono::milliseconds(1500)) << "waited past the budget";
    // Waits of 100-200 ms, then 200-400 ms, then 400-800 ms: the third wait no longer fits.
    const int requests = server.Count("/Client/Call");
    EXPECT_GE(requests, 2);
    // Even the shortest waits, 100 + 200 + 400 ms, use up the 700 ms, so there is no fourth
    // request.
    EXPECT_LE(requests, 3);
}

TEST_F(HttpCallerTest, RetriesWhenNoReplyComesAndReportsTheLastError) {
    // A port nobody listens on: the connection is refused at every attempt.
    std::string url;
    {
        // Lives only long enough to provide a port, which is closed again before the request is
        // sent.
        ScriptedServer gone;
        url = gone.Url() + "/Client/Call";
    }
    HttpCaller caller(queue, http, Fast(), "test service");
    const Result result = Send(caller, Repeat::Safe, url);
    EXPECT_EQ(result.answers, 1);
    EXPECT_FALSE(result.response.Arrived());
    // Three waits of 10-20, 20-40 and 40-80 ms lie between the four attempts.
    EXPECT_GE(result.took, std::chrono::milliseconds(70));
}

TEST_F(HttpCallerTest, AReplyAfterTheCallerIsGoneIsDropped) {
    // The 200 ms delay keeps the request under way while the caller is destroyed at the end of the
    // block below.
    Script({ScriptedServer::Reply{200, "{}", "application/json", {}, std::chrono::milliseconds(200)}});
    int answers = 0;
    {
        HttpCaller caller(queue, http, Fast(), "test service");
        engine::HttpRequest request;
        request.url = server.Url() + "/slow";
        caller.Send(request, Repeat::Safe, [&answers](const engine::HttpResponse&) { ++answers; });
    }
    // Waits for the late completion and then runs it, which is the moment a callback kept by
    // mistake would fire.
    ASSERT_TRUE(queue.WaitForExpected(std::chrono::seconds(5)));
    queue.Drain();
    // Shows that the request really went out. Otherwise zero answers would prove nothing.
    EXPECT_EQ(server.Count("/slow"), 1);
    EXPECT_EQ(answers, 0);
}

TEST(HttpCallerText, LogLinesLeaveTheQueryOut) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = "http://127.0.0.1:1/v1/accounts:lookup?key=secret-key";
    EXPECT_EQ(HttpCaller::Loggable(request), "POST http://127.0.0.1:1/v1/accounts:lookup");
    engine::HttpResponse response;
    response.headers = {{"retry-after", "8"}};
    EXPECT_EQ(HttpCaller::RetryAfter(response), std::chrono::seconds(8));
    // The date form of the header gives no waiting time. The lower-case name above is accepted
    // like the usual spelling.
    response.headers = {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}};
    EXPECT_FALSE(HttpCaller::RetryAfter(response));
}

}  // namespace
}  // namespace platform::network
