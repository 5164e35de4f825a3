/*
 * Tests NetworkSocialProvider's device login and Graph requests against a scripted social network.
 * FakeGraph plays the network: it hands out a device code, reports the login as pending for a set
 * number of polls, then gives a token that its Graph paths demand. The fixture routes requests to
 * it and collects the prompts that would be shown to the player. Tests set the fake's counters
 * before they sign in, because those decide how long the login takes and whether it expires first.
 */
#include "platform/network/NetworkSocialProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "contract/CallProbe.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/ServiceAwait.h"
#include "platform/network/ScriptedServer.h"

namespace platform::social {
namespace {

using nlohmann::json;
using platform::testing::ScriptedServer;
using Clock = std::chrono::steady_clock;

ScriptedServer::Reply Reply(int status, const json& body) {
    ScriptedServer::Reply reply;
    reply.status = status;
    reply.body = body.dump();
    return reply;
}

// Sent with status 400, the same as for a dead token, so the provider has to look into the body to
// know that it should go on polling.
const json kPending = {{"error",
                        {{"message", "authorization pending"},
                         {"type", "OAuthException"},
                         {"code", 31},
                         {"error_subcode", 1349174}}}};

// The social network as a test scripts it: a device code, a status that stays pending for `pendingPolls`
// polls, then a token; the Graph answers only that token.
class FakeGraph {
public:
    // The server's own address is passed in as self, so that the links in the replies lead back to
    // it.
    ScriptedServer::Reply Answer(const ScriptedServer::Request& request, const std::string& self) {
        std::lock_guard lock(mutex);
        if (request.path == "/device/login")
            return Reply(200, {{"code", "device-code"},
                               {"user_code", "ABCD-1234"},
                               {"verification_uri", self + "/device"},
                               {"expires_in", expiresIn},
                               {"interval", interval}});
        if (request.path == "/device/login_status") {
            polls.push_back(Clock::now());
            // The poll is counted before the comparison: with pendingPolls at 2, polls 1 and 2 are
            // pending and poll 3 gets the token.
            if (static_cast<int>(polls.size()) <= pendingPolls) return Reply(400, kPending);
            return Reply(200, {{"access_token", "fb-token"}, {"expires_in", 5184000}});
        }
        // Stands after the two login paths, which are called before there is a token. All the
        // paths below need it.
        if (request.Header("Authorization") != "Bearer fb-token")
            return Reply(400, {{"error", {{"message", "expired"}, {"code", 190}}}});
        if (request.path == "/me") return Reply(200, {{"id", "fb-ann"}, {"name", "Ann"}});
        if (request.path == "/me/picture") {
            // The mere presence of the parameter selects the JSON answer, whatever its value.
            // Without it the reply is a redirect to the picture.
            if (request.params.count("redirect"))
                return Reply(200, {{"data",
                                    {{"url", self + "/pictures/ann.png"},
                                     {"width", 300},
                                     {"height", 300},
                                     {"is_silhouette", false}}}});
            ScriptedServer::Reply redirect;
            redirect.status = 302;
            redirect.headers = {{"Location", self + "/pictures/ann.png"}};
            return redirect;
        }
        // Carries another error code than the dead token does, so a test can show that this
        // failure leaves the player signed in.
        return Reply(404, {{"error", {{"message", "no such path"}, {"code", 803}}}});
    }

    std::mutex mutex;
    int pendingPolls = 2;
    // Lifetime of the device code and pause between polls, both in seconds. An interval of 0
    // leaves the pace to the provider's shortestPoll.
    int expiresIn = 30;
    int interval = 0;
    std::vector<Clock::time_point> polls;
};

class NetworkSocialProviderTest : public ::testing::Test {
protected:
    NetworkSocialProviderTest() {
        server.Handle([this](const ScriptedServer::Request& request) {
            // The picture itself is served ahead of FakeGraph, so it is not subject to the token
            // check.
            if (request.path == "/pictures/ann.png") {
                ScriptedServer::Reply picture;
                // The first byte, 0x89, cannot start a UTF-8 character, so the bytes match later
                // only if they are passed on as binary data.
                picture.body = "\x89PNG-bytes";
                picture.contentType = "image/png";
                return picture;
            }
            return fake.Answer(request, server.Url());
        });
        NetworkSocialProvider::Options options;
        options.socialUrl = server.Url();
        // The bar in the token must be escaped in a form body, which the first login test checks.
        options.appToken = "1234|client-token";
        // A floor of 20 ms keeps the polling tests short while still spacing out the requests.
        options.shortestPoll = std::chrono::milliseconds(20);
        options.showPrompt = [this](const DeviceLoginPrompt& prompt) {
            prompts.push_back(prompt);
            return true;
        };
        provider = std::make_unique<NetworkSocialProvider>(queue, http, options);
        provider->Init(nullptr);
    }

    // The callback writes to a local variable, so the queue is pumped here until the reply is in.
    LoginResult SignIn() {
        std::optional<LoginResult> result;
        provider->LogInWithReadPermissions({"public_profile", "email"},
                                           [&result](const LoginResult& reply) { result = reply; });
        platform::testing::PumpUntil(queue, [&] { return result.has_value(); });
        // ASSERT cannot be used in a function that returns a value. If no reply comes, the test is
        // marked as failed and gets an empty result.
        EXPECT_TRUE(result) << "no reply";
        return result.value_or(LoginResult{});
    }
    GraphResult Graph(const std::string& path) {
        std::optional<GraphResult> result;
        provider->GraphGet(path, [&result](const GraphResult& reply) { result = reply; });
        platform::testing::PumpUntil(queue, [&] { return result.has_value(); });
        EXPECT_TRUE(result) << "no reply";
        return result.value_or(GraphResult{});
    }

    // Declared first because the HTTP client and the provider are built on it, and so destroyed
    // last.
    engine::MainThreadQueue queue;
    ScriptedServer server;
    FakeGraph fake;
    std::shared_ptr<engine::CurlHttpClient> http = std::make_shared<engine::CurlHttpClient>(queue);
    std::vector<DeviceLoginPrompt> prompts;
    std::unique_ptr<NetworkSocialProvider> provider;
};

TEST_F(NetworkSocialProviderTest, ADeviceLoginShowsTheCodeAndPollsUntilThePlayerEntersIt) {
    const LoginResult result = SignIn();
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].userCode, "ABCD-1234");
    EXPECT_EQ(prompts[0].verificationUri, server.Url() + "/device");
    // Two pending polls and the one that brought the token.
    EXPECT_EQ(fake.polls.size(), 3u);
    ASSERT_TRUE(result.accessToken);
    EXPECT_EQ(result.accessToken->tokenString, "fb-token");
    // The token reply holds no user id, so the provider has to ask /me for it before it reports
    // success.
    EXPECT_EQ(result.accessToken->userId, "fb-ann");
    EXPECT_EQ(result.dictionary.value("user_id", ""), "fb-ann");
    EXPECT_TRUE(provider->IsLoggedIn());
    const auto requests = server.Requests();
    // The bodies are form-encoded: "|" becomes %7C, and the comma between the two permissions
    // becomes %2C.
    EXPECT_EQ(requests[0].body, "access_token=1234%7Cclient-token&scope=public_profile%2Cemail");
    EXPECT_EQ(requests[1].body, "access_token=1234%7Cclient-token&code=device-code");
    // The token may travel in a header but not in the address of a request.
    for (const auto& request : requests) EXPECT_EQ(request.target.find("fb-token"), std::string::npos);
}

TEST_F(NetworkSocialProviderTest, PollsNoMoreOftenThanTheNetworkAsks) {
    fake.interval = 1;
    fake.pendingPolls = 1;
    ASSERT_TRUE(SignIn().error.empty());
    ASSERT_EQ(fake.polls.size(), 2u);
    // The interval of one second outweighs the 20 ms floor. The limit of 950 ms leaves some room,
    // since the times are taken when the requests arrive.
    EXPECT_GE(fake.polls[1] - fake.polls[0], std::chrono::milliseconds(950));
}

TEST_F(NetworkSocialProviderTest, ACodeNobodyEntersExpires) {
    // A thousand polls at 20 ms apart would take 20 seconds, so the code, which lives for one
    // second, runs out first.
    fake.pendingPolls = 1000;
    fake.expiresIn = 1;
    const auto started = Clock::now();
    const LoginResult result = SignIn();
    EXPECT_NE(result.error.find("expired"), std::string::npos) << result.error;
    EXPECT_FALSE(result.accessToken);
    EXPECT_FALSE(provider->IsLoggedIn());
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    // One second at 20 ms a poll makes about 50 polls, and 60 leaves a margin.
    EXPECT_LE(fake.polls.size(), 60u);
}

TEST_F(NetworkSocialProviderTest, SigningOutCallsAPendingSignInOff) {
    fake.pendingPolls = 1000;
    int replies = 0;
    LoginResult last;
    provider->LogInWithReadPermissions({}, [&](const LoginResult& result) {
        ++replies;
        last = result;
    });
    // A prompt means that the device code has arrived, so the sign-out hits a login that is
    // waiting for the player.
    platform::testing::PumpUntil(queue, [&] { return !prompts.empty(); });
    provider->LogOut();
    // Gives a late poll the chance to report as well. The count must stay at 1, with the reply
    // marked as cancelled.
    platform::testing::Settle(queue);
    EXPECT_EQ(replies, 1);
    EXPECT_TRUE(last.cancelled);
    EXPECT_FALSE(last.accessToken);
}

TEST_F(NetworkSocialProviderTest, GraphRequestsCarryTheTokenAndFollowThePicture) {
    ASSERT_TRUE(SignIn().error.empty());
    const GraphResult me = Graph("/me?fields=id,name");
    EXPECT_EQ(me.dictionary.value("name", ""), "Ann");
    // Without the redirect parameter the server answers 302, and the provider must follow it to
    // get the bytes.
    const GraphResult picture = Graph("/me/picture?type=square&height=300&width=300");
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_EQ(std::string(picture.picture.begin(), picture.picture.end()), "\x89PNG-bytes");
    // Here the address itself is wanted, so the reply stays JSON and no picture is loaded.
    const GraphResult address = Graph("/me/picture?type=square&height=300&width=300&redirect=false");
    EXPECT_TRUE(address.picture.empty());
    EXPECT_EQ(address.dictionary["data"]["url"], server.Url() + "/pictures/ann.png");

    // Text without a leading slash must come back as an error through the callback.
    EXPECT_FALSE(Graph("not a path").error.empty());
    const GraphResult missing = Graph("/nowhere");
    EXPECT_FALSE(missing.error.empty());
    EXPECT_TRUE(provider->IsLoggedIn()) << "only a dead token is dropped";
}

TEST_F(NetworkSocialProviderTest, ADeadTokenIsDropped) {
    ASSERT_TRUE(SignIn().error.empty());
    // Installed after the sign-in, so the token that worked a moment ago is refused from here on.
    server.Handle([](const ScriptedServer::Request&) {
        return Reply(400, {{"error", {{"message", "Error validating access token"}, {"code", 190}}}});
    });
    const GraphResult refused = Graph("/me");
    EXPECT_NE(refused.error.find("Error validating"), std::string::npos) << refused.error;
    EXPECT_FALSE(provider->IsLoggedIn());
}

TEST_F(NetworkSocialProviderTest, AMalformedDeviceCodeFailsTheSignIn) {
    // A code of the wrong type, a negative lifetime, JSON that is cut off, and an array in place
    // of an object. One provider serves all four, so each failure must leave it able to start
    // again.
    for (const char* body :
         {R"({"code": 5})", R"({"code":"c","user_code":"u","verification_uri":"v","expires_in":-1})",
          "{\"code\":", "[]"}) {
        server.Handle([body](const ScriptedServer::Request&) {
            ScriptedServer::Reply reply;
            reply.body = body;
            return reply;
        });
        const LoginResult result = SignIn();
        EXPECT_FALSE(result.error.empty()) << body;
        EXPECT_FALSE(result.accessToken) << body;
    }
    // A code that could not be read must not be shown to the player.
    EXPECT_TRUE(prompts.empty());
}

}  // namespace
}  // namespace platform::social
