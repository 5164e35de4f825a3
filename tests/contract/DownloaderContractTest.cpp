/*
 * Runs one set of tests over each registered way of making a downloader, so that the
 * implementations are held to the same behaviour. A test asks the fixture's Make for a fresh
 * downloader on the fixture's queue; answers reach the callbacks when that queue is drained, so
 * Fetch pumps it until the answer is in. Files come from the fixture's temporary folder and web
 * answers from a loopback server the test starts. OverHttp builds the real chain, and a second
 * entry puts a fault wrapper round the same chain.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/Downloader.h"
#include "engine/net/HttpDownloader.h"
#include "engine/net/LoopbackHttpServer.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/faults/FaultyDownloader.h"

namespace engine {
namespace {

// What a downloader is made with: the queue its results come through, the folder file addresses are
// confined to (empty: any file), how long a download may take and how large it may be.
struct DownloaderWorld {
    MainThreadQueue& queue;
    std::filesystem::path fileRoot;
    std::chrono::milliseconds timeout{15000};
    std::size_t maxBytes = 64u << 20;
};

struct DownloaderImplementation {
    std::string name;
    std::function<std::unique_ptr<Downloader>(const DownloaderWorld&)> make;
};

// GoogleTest finds this through argument-dependent lookup and prints the name; the std::function
// member has no readable form of its own.
void PrintTo(const DownloaderImplementation& implementation, std::ostream* out) {
    *out << implementation.name;
}

// The behaviour every downloader shares, whatever carries the bytes.
class DownloaderContract : public ::testing::TestWithParam<DownloaderImplementation> {
protected:
    std::unique_ptr<Downloader> Make(std::filesystem::path fileRoot = {},
                                     std::chrono::milliseconds timeout = std::chrono::milliseconds(15000),
                                     std::size_t maxBytes = 64u << 20) {
        // The braces build a temporary DownloaderWorld that is gone after this statement, so an
        // implementation may keep the queue reference but must copy the other values it needs
        // later.
        return GetParam().make({queue, std::move(fileRoot), timeout, maxBytes});
    }
    DownloadResult Fetch(Downloader& downloader, const std::string& url) {
        std::optional<DownloadResult> result;
        downloader.Get(url, [&](const DownloadResult& done) { result = done; });
        platform::testing::PumpUntil(queue, [&] { return result.has_value(); });
        EXPECT_TRUE(result) << "no answer for " << url;
        // A missing answer has already failed the test one line up; the default result lets the
        // caller carry on without reading an empty optional.
        return result.value_or(DownloadResult{});
    }
    std::string FileUrl(const std::filesystem::path& file) const { return "file://" + file.string(); }

    platform::testing::TempDir dir;
    MainThreadQueue queue;
};

using testing::LoopbackHttpServer;

TEST_P(DownloaderContract, ReadsAFileAddressByteForByte) {
    // The length 15 is given because the ninth byte is a zero: built from the bare literal, the
    // string would stop after 8 bytes.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\xff tail", 15);
    std::ofstream(dir.Path() / "icon.png", std::ios::binary) << bytes;
    auto downloader = Make();
    const DownloadResult result = Fetch(*downloader, FileUrl(dir.Path() / "icon.png"));
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.url, FileUrl(dir.Path() / "icon.png"));
    EXPECT_EQ(std::string(result.data.begin(), result.data.end()), bytes);
}

TEST_P(DownloaderContract, FileAddressesStayInsideTheirRoot) {
    std::filesystem::create_directories(dir.Path() / "assets");
    std::ofstream(dir.Path() / "assets" / "icon.png") << "icon";
    std::ofstream(dir.Path() / "secret.txt") << "secret";
    auto downloader = Make(dir.Path() / "assets");
    EXPECT_TRUE(Fetch(*downloader, FileUrl(dir.Path() / "assets" / "icon.png")).Ok());
    // The same existing file is addressed directly, through ".." and through its percent-encoded
    // form, so a refusal cannot come from the file being absent.
    for (const std::string& outside :
         {FileUrl(dir.Path() / "secret.txt"), FileUrl(dir.Path() / "assets" / ".." / "secret.txt"),
          "file://" + dir.Path().string() + "/assets/%2e%2e/secret.txt"}) {
        const DownloadResult result = Fetch(*downloader, outside);
        EXPECT_FALSE(result.Ok()) << outside;
        EXPECT_TRUE(result.data.empty()) << outside;
    }
}

TEST_P(DownloaderContract, HandsTheResultOverOnlyWhenTheQueueIsDrained) {
    std::ofstream(dir.Path() / "a.txt") << "a";
    auto downloader = Make();
    bool answered = false;
    downloader->Get(FileUrl(dir.Path() / "a.txt"), [&](const DownloadResult&) { answered = true; });
    EXPECT_FALSE(answered);
    // Once work is waiting the download has produced its answer, yet the callback must still not
    // have run: delivery belongs to Drain alone.
    ASSERT_TRUE(queue.WaitForWork(std::chrono::seconds(20)));
    EXPECT_FALSE(answered);
    queue.Drain();
    EXPECT_TRUE(answered);
}

TEST_P(DownloaderContract, ServesWebAddressesAndReportsStatusesThatAreNotASuccess) {
    // Declared before the downloader, so it is destroyed after it and still stands while the
    // downloader shuts down.
    LoopbackHttpServer server({{"/avatar.png", {200, "picture", {}, {}}},
                               {"/broken", {500, "oops", {}, {}}},
                               {"/empty", {204, "", {}, {}}},
                               {"/moved", {301, "", {}, {{"Location", "/avatar.png"}}}}});
    auto downloader = Make();
    const DownloadResult ok = Fetch(*downloader, server.Url("/avatar.png"));
    ASSERT_TRUE(ok.Ok()) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(std::string(ok.data.begin(), ok.data.end()), "picture");
    // The redirect must be followed: the 301 has an empty body, so "picture" can only come from
    // /avatar.png.
    const DownloadResult moved = Fetch(*downloader, server.Url("/moved"));
    ASSERT_TRUE(moved.Ok()) << moved.error;
    EXPECT_EQ(std::string(moved.data.begin(), moved.data.end()), "picture");
    EXPECT_TRUE(Fetch(*downloader, server.Url("/empty")).Ok());

    // The server has no entry for this address and answers 404; the error text is made from the
    // status, and no body is handed on.
    const DownloadResult missing = Fetch(*downloader, server.Url("/nothing"));
    EXPECT_EQ(missing.error, "HTTP error 404");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.data.empty());
    EXPECT_EQ(Fetch(*downloader, server.Url("/broken")).error, "HTTP error 500");
}

TEST_P(DownloaderContract, FailuresCarryATextToLog) {
    LoopbackHttpServer server({{"/slow", {200, "late", std::chrono::milliseconds(3000), {}}},
                               {"/big", {200, std::string(5000, 'x'), {}, {}}}});
    // Both limits are set to be broken by the server's entries: 300 ms against a 3000 ms delay,
    // and 1000 bytes against a 5000 byte body.
    auto downloader = Make({}, std::chrono::milliseconds(300), 1000);
    // Five different causes: a file that does not exist, an empty address, an unsupported scheme,
    // a body over the limit and an answer past the timeout.
    const std::vector<std::string> failing = {FileUrl(dir.Path() / "missing.mp4"), "", "ftp://127.0.0.1/file",
                                              server.Url("/big"), server.Url("/slow")};
    for (const auto& url : failing) {
        const DownloadResult result = Fetch(*downloader, url);
        EXPECT_FALSE(result.Ok()) << url;
        EXPECT_FALSE(result.error.empty()) << url;
        EXPECT_TRUE(result.data.empty()) << url;
    }
}

TEST_P(DownloaderContract, ManyDownloadsRunTogether) {
    LoopbackHttpServer server({{"/slow", {200, "late", std::chrono::milliseconds(200), {}}}});
    std::ofstream(dir.Path() / "fast.txt") << "fast";
    auto downloader = Make();
    std::vector<std::string> order;
    // The slow download is started first, so the file can only come first if the two overlap. A
    // failure puts its error text in the list, where the comparison shows it.
    downloader->Get(server.Url("/slow"),
                    [&](const DownloadResult& r) { order.push_back(r.Ok() ? "slow" : r.error); });
    downloader->Get(FileUrl(dir.Path() / "fast.txt"),
                    [&](const DownloadResult&) { order.emplace_back("fast"); });
    platform::testing::PumpUntil(queue, [&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"})) << "a slow server must not hold up a file";
}

TEST_P(DownloaderContract, ADownloaderGoneWithDownloadsRunningLeavesNoFrameWaiting) {
    LoopbackHttpServer server({{"/slow", {200, "late", std::chrono::milliseconds(3000), {}}}});
    bool answered = false;
    // The downloader is a temporary and is destroyed at the end of this statement, with the answer
    // still 3000 ms away. The wait of 500 ms below succeeds only if its expected work no longer
    // holds the queue up.
    Make()->Get(server.Url("/slow"), [&](const DownloadResult&) { answered = true; });
    EXPECT_TRUE(queue.WaitForExpected(std::chrono::milliseconds(500)));
    queue.Drain();
    EXPECT_FALSE(answered);
}

std::vector<std::filesystem::path> FileRoots(const DownloaderWorld& world) {
    // An empty folder must become an empty list, not a list holding one empty path, because empty
    // stands for no confinement.
    if (world.fileRoot.empty()) return {};
    return {world.fileRoot};
}

std::unique_ptr<Downloader> OverHttp(const DownloaderWorld& world) {
    // The size limit and the file roots are enforced by the client, the timeout by the downloader
    // on top of it.
    auto client = std::make_shared<CurlHttpClient>(world.queue,
                                                   CurlHttpClient::Options{world.maxBytes, FileRoots(world)});
    return std::make_unique<HttpDownloader>(client, HttpDownloader::Options{world.timeout});
}

// The fault wrapper with no faults set must not change a thing.
std::unique_ptr<Downloader> OverHttpInAFaultWrapper(const DownloaderWorld& world) {
    return std::make_unique<platform::FaultyDownloader>(
        OverHttp(world), platform::FaultInjector::Make(world.queue, {}, "downloads"));
}

// The last argument names the tests after the implementation, as in
// Implementations/DownloaderContract.ManyDownloadsRunTogether/Http, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Implementations, DownloaderContract,
                         ::testing::Values(DownloaderImplementation{"Http", OverHttp},
                                           DownloaderImplementation{"HttpInAFaultWrapper",
                                                                    OverHttpInAFaultWrapper}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
