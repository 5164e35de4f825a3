/*
 * Drives CurlHttpClient through real exchanges with a loopback server and with files in a
 * temporary folder. A test builds its server and client, sends a request and lets the main-thread
 * queue run until the callback has stored the response; then it checks the response and, where it
 * matters, what the server recorded. The cases cover methods, statuses, redirects, the timeout,
 * the size cap, the file roots, and requests that are refused or dropped. The fixture holds the
 * queue, and each client is built on it inside a test body, so the queue outlives the client.
 */
#include "engine/net/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/net/LoopbackHttpServer.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"

namespace engine {
namespace {

using Reply = testing::LoopbackHttpServer::Reply;
using namespace std::string_literals;

class CurlHttpClientTest : public ::testing::Test {
protected:
    // Turns the asynchronous Send into a blocking call: the callback fills a local optional, and
    // the queue is pumped on this thread until it holds a value. The request is taken by value, so
    // a caller can pass a copy and still compare against its own afterwards.
    HttpResponse Exchange(HttpClient& client, HttpRequest request) {
        std::optional<HttpResponse> response;
        client.Send(std::move(request), [&](HttpResponse done) { response = std::move(done); });
        platform::testing::PumpUntil(queue, [&] { return response.has_value(); });
        // An ASSERT would not compile in a function that returns a value, so a missing answer is
        // recorded here and a default response lets the caller go on.
        EXPECT_TRUE(response) << "no answer";
        return response.value_or(HttpResponse{});
    }
    HttpResponse Get(HttpClient& client, const std::string& url) {
        HttpRequest request;
        request.url = url;
        return Exchange(client, std::move(request));
    }
    // An absolute path brings the third slash itself. Nothing is percent-encoded and ".." parts
    // stay as written, which the root tests below depend on.
    std::string FileUrl(const std::filesystem::path& file) { return "file://" + file.string(); }

    platform::testing::TempDir dir;
    MainThreadQueue queue;
};

TEST_F(CurlHttpClientTest, HeadersAndBodyTravelBothWays) {
    testing::LoopbackHttpServer server(
        {{"/login",
          {201, R"({"ok":true})", {}, {{"Content-Type", "application/json"}, {"X-Trace", "t-1"}}}}});
    CurlHttpClient client(queue);
    HttpRequest request;
    request.method = "POST";
    request.url = server.Url("/login");
    request.headers = {{"Content-Type", "application/json"}, {"X-Authorization", "ticket-7"}};
    // The length is given because the text holds a zero byte, at which the plain constructor would
    // stop. The 29 counts bytes, not characters: the accented letter takes two. It must change
    // along with the text.
    request.body = std::string("{\"name\":\"Gast \xc3\xa9\",\"zero\":\"\0\"}", 29);
    const HttpResponse response = Exchange(client, request);

    ASSERT_TRUE(response.Arrived()) << response.error;
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, R"({"ok":true})");
    // Looked up in another case than the server sent, since header names are case-insensitive in
    // HTTP.
    EXPECT_EQ(response.Header("content-type"), "application/json");
    EXPECT_EQ(response.Header("X-TRACE"), "t-1");
    EXPECT_EQ(response.Header("X-Missing"), "");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The server stores header names in lower case, so they have to be asked for that way.
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(requests[0].headers.at("x-authorization"), "ticket-7");
    EXPECT_EQ(requests[0].body, request.body) << "the body goes byte for byte, a zero byte included";
}

class CurlHttpClientMethodTest : public CurlHttpClientTest,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(CurlHttpClientMethodTest, TheServerSeesTheMethodAndTheBody) {
    testing::LoopbackHttpServer server({{"/doc", {200, "done", {}, {}}}});
    CurlHttpClient client(queue);
    HttpRequest request;
    request.method = GetParam();
    request.url = server.Url("/doc");
    // GET and DELETE go out without a body, and the comparison at the end then expects the server
    // to have read none.
    if (request.method != "GET" && request.method != "DELETE") request.body = "payload";
    const HttpResponse response = Exchange(client, request);
    ASSERT_TRUE(response.Arrived()) << response.error;
    EXPECT_EQ(response.body, "done");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, request.method);
    EXPECT_EQ(requests[0].body, request.body);
}

INSTANTIATE_TEST_SUITE_P(Methods, CurlHttpClientMethodTest,
                         ::testing::Values("GET", "POST", "PUT", "PATCH", "DELETE"),
                         [](const auto& info) { return std::string(info.param); });

class CurlHttpClientStatusTest : public CurlHttpClientTest, public ::testing::WithParamInterface<int> {};

// A status such as 404 or 500 still counts as an arrived reply with its body; the error text is
// for exchanges that brought no usable reply.
TEST_P(CurlHttpClientStatusTest, EveryStatusIsAReplyWithItsBody) {
    testing::LoopbackHttpServer server({{"/answer", {GetParam(), "body of the answer", {}, {}}}});
    CurlHttpClient client(queue);
    const HttpResponse response = Get(client, server.Url("/answer"));
    ASSERT_TRUE(response.Arrived()) << response.error;
    EXPECT_EQ(response.status, GetParam());
    EXPECT_EQ(response.body, "body of the answer");
}

INSTANTIATE_TEST_SUITE_P(Statuses, CurlHttpClientStatusTest,
                         ::testing::Values(200, 201, 400, 401, 404, 409, 500, 503));

TEST_F(CurlHttpClientTest, RedirectsAreFollowedOnlyWhenAskedAndNeverIntoFiles) {
    std::ofstream(dir.Path() / "secret.txt") << "secret";
    testing::LoopbackHttpServer server(
        {{"/moved", {302, "", {}, {{"Location", "/here"}}}},
         {"/here", {200, "arrived", {}, {}}},
         {"/tofile", {302, "", {}, {{"Location", FileUrl(dir.Path() / "secret.txt")}}}}});
    CurlHttpClient client(queue);
    // Without followRedirects the 302 itself is the answer, and its Location is left for the
    // caller to read.
    const HttpResponse stayed = Get(client, server.Url("/moved"));
    EXPECT_EQ(stayed.status, 302);
    EXPECT_EQ(stayed.Header("Location"), "/here");

    HttpRequest follow;
    follow.url = server.Url("/moved");
    follow.followRedirects = true;
    const HttpResponse followed = Exchange(client, follow);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");

    // The same request is reused, so followRedirects is still on and the target is the only thing
    // that differs from the redirect that worked.
    follow.url = server.Url("/tofile");
    const HttpResponse refused = Exchange(client, follow);
    // Either outcome will do, an error or a reply without the file's text; only the file's content
    // must not come back.
    EXPECT_FALSE(refused.Arrived() && refused.body == "secret") << "a server redirected the game into a file";
}

TEST_F(CurlHttpClientTest, ARequestGivesUpAtItsTimeout) {
    // The three times belong together: the client gives up after 300 ms, the server would answer
    // after 5000, and the limit of 4000 lies between them. An answer inside the limit can
    // therefore only come from the timeout, with room left for a slow machine.
    testing::LoopbackHttpServer server({{"/slow", {200, "late", std::chrono::milliseconds(5000), {}}}});
    CurlHttpClient client(queue);
    HttpRequest request;
    request.url = server.Url("/slow");
    request.timeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse response = Exchange(client, request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000))
        << "the answer came from the server, not from the timeout";
    EXPECT_FALSE(response.Arrived());
    EXPECT_FALSE(response.error.empty());
    EXPECT_TRUE(response.body.empty());
}

TEST_F(CurlHttpClientTest, AReplyOverTheSizeCapIsAnErrorAndOneAtTheCapIsNot) {
    // One body lies a single byte above the cap of 1000 and the other exactly on it, so an
    // off-by-one in the comparison fails one of the two checks.
    testing::LoopbackHttpServer server(
        {{"/big", {200, std::string(1001, 'x'), {}, {}}}, {"/full", {200, std::string(1000, 'y'), {}, {}}}});
    CurlHttpClient client(queue, {1000, {}});
    const HttpResponse big = Get(client, server.Url("/big"));
    EXPECT_EQ(big.error, "reply larger than 1000 bytes");
    EXPECT_TRUE(big.body.empty());
    const HttpResponse full = Get(client, server.Url("/full"));
    ASSERT_TRUE(full.Arrived()) << full.error;
    EXPECT_EQ(full.body.size(), 1000u);
}

TEST_F(CurlHttpClientTest, FilesAreReadOnlyFromBelowTheRoots) {
    std::filesystem::create_directories(dir.Path() / "assets");
    std::filesystem::create_directories(dir.Path() / "pictures");
    std::ofstream(dir.Path() / "pictures" / "face.png") << "face";
    // The s suffix keeps the length of the literal, so the zero byte in the middle and what
    // follows it reach the file. The line breaks and the 0xff byte would show up a text
    // conversion.
    const std::string bytes = "\x89PNG\r\n\x1a\n\0\xff tail"s;
    std::ofstream(dir.Path() / "assets" / "icon.png", std::ios::binary) << bytes;
    std::ofstream(dir.Path() / "secret.txt") << "secret";
    // By its name the link lies below a root, but its target does not, so comparing path texts
    // alone would let it through.
    std::filesystem::create_symlink(dir.Path() / "secret.txt", dir.Path() / "assets" / "link.txt");
    // Two roots are given, and a file is read from each below, so a client that looked only at the
    // first would fail.
    CurlHttpClient client(queue, {1u << 20, {dir.Path() / "assets", dir.Path() / "pictures"}});

    const HttpResponse inside = Get(client, FileUrl(dir.Path() / "assets" / "icon.png"));
    ASSERT_TRUE(inside.Arrived()) << inside.error;
    EXPECT_EQ(inside.status, 200);
    EXPECT_EQ(inside.body, bytes);
    EXPECT_EQ(Get(client, FileUrl(dir.Path() / "pictures" / "face.png")).body, "face");

    const std::string root = dir.Path().string();
    // The ways out tried here: a plain path beside the roots, ".." written openly and
    // percent-encoded, the scheme in capitals, localhost as the host, the link, and a folder whose
    // name merely starts like a root.
    for (const std::string& outside :
         {FileUrl(dir.Path() / "secret.txt"), FileUrl(dir.Path() / "assets" / ".." / "secret.txt"),
          "file://" + root + "/assets/%2e%2e/secret.txt", "FILE://" + root + "/secret.txt",
          "file://localhost" + root + "/secret.txt", FileUrl(dir.Path() / "assets" / "link.txt"),
          FileUrl(dir.Path() / "assets-other" / "x")}) {
        const HttpResponse response = Get(client, outside);
        EXPECT_FALSE(response.Arrived()) << outside;
        EXPECT_TRUE(response.body.empty()) << outside;
    }
    // The target exists and was readable a moment ago, so the method alone is the reason for the
    // refusal.
    HttpRequest write;
    write.method = "PUT";
    write.url = FileUrl(dir.Path() / "assets" / "icon.png");
    write.body = "overwritten";
    EXPECT_EQ(Exchange(client, write).error, "file addresses can only be read");
    EXPECT_EQ(Get(client, FileUrl(dir.Path() / "assets" / "missing.png")).Arrived(), false);
}

TEST_F(CurlHttpClientTest, RequestsThatCannotBeSentFailWithoutReachingTheServer) {
    testing::LoopbackHttpServer server({{"/x", {200, "x", {}, {}}}});
    CurlHttpClient client(queue);
    std::vector<HttpRequest> refused(5);
    refused[0].url = "";
    refused[1].url = "ftp://127.0.0.1/file";
    refused[2].url = "not an address";
    refused[3].url = server.Url("/x");
    // A line break in a method, or in a header value as in the next request, would end its line
    // early and let the rest pass as further header lines.
    refused[3].method = "GET /y HTTP/1.1\r\n";
    refused[4].url = server.Url("/x");
    refused[4].headers = {{"X-Name", "a\r\nX-Injected: 1"}};
    for (const HttpRequest& request : refused) {
        const HttpResponse response = Exchange(client, request);
        EXPECT_FALSE(response.Arrived()) << request.url << " " << request.method;
        EXPECT_FALSE(response.error.empty());
    }
    // A failed response alone could also mean that the server got the request and the reply went
    // wrong; the empty record rules that out.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CurlHttpClientTest, TheAnswerWaitsForTheQueueAndADroppedRequestLeavesNothingExpected) {
    testing::LoopbackHttpServer server(
        {{"/fast", {200, "fast", {}, {}}}, {"/slow", {200, "late", std::chrono::milliseconds(5000), {}}}});
    bool answered = false;
    {
        CurlHttpClient client(queue);
        HttpRequest request;
        request.url = server.Url("/fast");
        client.Send(request, [&](const HttpResponse&) { answered = true; });
        // Waits until the answer lies in the queue but does not run it, so the next check proves
        // that arrival alone does not call the callback. Only Drain does.
        ASSERT_TRUE(queue.WaitForWork(std::chrono::seconds(20)));
        EXPECT_FALSE(answered);
        queue.Drain();
        EXPECT_TRUE(answered);

        request.url = server.Url("/slow");
        answered = false;
        // The client is destroyed at the end of this block while the server still holds back its
        // reply, which is what drops the request.
        client.Send(request, [&](const HttpResponse&) { answered = true; });
    }
    // True means that nothing is expected any more. The 100 ms are far below the server's 5000, so
    // a late reply cannot be what settled it.
    EXPECT_TRUE(queue.WaitForExpected(std::chrono::milliseconds(100)))
        << "a headless frame would wait for a request that can no longer answer";
    queue.Drain();
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace engine
