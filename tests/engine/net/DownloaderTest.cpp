/*
 * Tests Downloader with files from a temporary folder and with a loopback server. Get returns at
 * once and its callback runs when the main-thread queue is drained, so Fetch wraps the two into a
 * blocking call; the tests about hand-over and about parallel downloads call Get directly and work
 * the queue themselves. The fixture holds the queue and the folder, which therefore outlive the
 * downloader built in each test body.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/net/Downloader.h"
#include "engine/net/LoopbackHttpServer.h"
#include "platform/TempDir.h"

namespace engine {
namespace {

class DownloaderTest : public ::testing::Test {
protected:
    // Alternates short waits for work with draining until the callback has stored a result. The 20
    // second deadline keeps a lost answer from hanging the run; it is then reported as a failure,
    // and a default result goes back to the caller.
    DownloadResult Fetch(Downloader& downloader, const std::string& url) {
        std::optional<DownloadResult> result;
        downloader.Get(url, [&](const DownloadResult& done) { result = done; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!result && std::chrono::steady_clock::now() < deadline) {
            queue.WaitForWork(std::chrono::milliseconds(20));
            queue.Drain();
        }
        EXPECT_TRUE(result) << "no answer for " << url;
        return result.value_or(DownloadResult{});
    }
    std::string FileUrl(const std::filesystem::path& file) { return "file://" + file.string(); }

    platform::testing::TempDir dir;
    MainThreadQueue queue;
};

TEST_F(DownloaderTest, ReadsAFileAddressByteForByte) {
    // The 15 is the byte count of the literal. Without it the string would end at the zero byte
    // after the eighth, and the rest would go untested.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\xff tail", 15);
    std::ofstream(dir.Path() / "icon.png", std::ios::binary) << bytes;
    Downloader downloader(queue);
    const DownloadResult result = Fetch(downloader, FileUrl(dir.Path() / "icon.png"));
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(std::string(result.data.begin(), result.data.end()), bytes);
}

TEST_F(DownloaderTest, FileAddressesStayInsideTheirRoot) {
    std::filesystem::create_directories(dir.Path() / "assets");
    std::ofstream(dir.Path() / "assets" / "icon.png") << "icon";
    std::ofstream(dir.Path() / "secret.txt") << "secret";
    Downloader::Options options;
    options.fileRoot = dir.Path() / "assets";
    Downloader downloader(queue, options);
    // Shows that the root admits its own files; without this, a downloader that refused every file
    // would pass the checks below.
    EXPECT_TRUE(Fetch(downloader, FileUrl(dir.Path() / "assets" / "icon.png")).Ok());
    // Leaves the root in three ways: a plain path beside it, ".." in the path, and the same dots
    // percent-encoded, which have to be decoded before the check to be noticed.
    for (const std::string& outside :
         {FileUrl(dir.Path() / "secret.txt"), FileUrl(dir.Path() / "assets" / ".." / "secret.txt"),
          "file://" + dir.Path().string() + "/assets/%2e%2e/secret.txt"}) {
        const DownloadResult result = Fetch(downloader, outside);
        EXPECT_FALSE(result.Ok()) << outside;
        EXPECT_TRUE(result.data.empty()) << outside;
    }
}

TEST_F(DownloaderTest, HandsTheResultOverOnlyWhenTheQueueIsDrained) {
    std::ofstream(dir.Path() / "a.txt") << "a";
    Downloader downloader(queue);
    bool answered = false;
    downloader.Get(FileUrl(dir.Path() / "a.txt"), [&](const DownloadResult&) { answered = true; });
    // Returns once the result is queued. The callback still must not have run, so callers can
    // count on being called from Drain and not from a thread of the downloader.
    ASSERT_TRUE(queue.WaitForWork(std::chrono::seconds(20)));
    EXPECT_FALSE(answered);
    queue.Drain();
    EXPECT_TRUE(answered);
}

TEST_F(DownloaderTest, ServesWebAddressesAndReportsErrorStatuses) {
    testing::LoopbackHttpServer server(
        {{"/avatar.png", {200, "picture", {}}}, {"/broken", {500, "oops", {}}}});
    Downloader downloader(queue);
    const DownloadResult ok = Fetch(downloader, server.Url("/avatar.png"));
    ASSERT_TRUE(ok.Ok()) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(std::string(ok.data.begin(), ok.data.end()), "picture");

    // The path is not in the table, so the server answers 404 with a short body. Error statuses
    // count as failures here, and that body is not handed on as data.
    const DownloadResult missing = Fetch(downloader, server.Url("/nothing"));
    EXPECT_EQ(missing.error, "HTTP error 404");
    EXPECT_TRUE(missing.data.empty());
    EXPECT_EQ(Fetch(downloader, server.Url("/broken")).error, "HTTP error 500");
}

TEST_F(DownloaderTest, FailuresCarryATextToLog) {
    testing::LoopbackHttpServer server({{"/slow", {200, "late", std::chrono::milliseconds(3000)}},
                                        {"/big", {200, std::string(5000, 'x'), {}}}});
    // The limits are chosen against the replies above: 5000 bytes exceed the cap of 1000, and a
    // delay of 3000 ms exceeds the timeout of 300.
    Downloader downloader(queue, Downloader::Options{std::chrono::milliseconds(300), 1000, {}});
    const std::vector<std::string> failing = {FileUrl(dir.Path() / "missing.mp4"), "", "ftp://127.0.0.1/file",
                                              server.Url("/big"), server.Url("/slow")};
    for (const auto& url : failing) {
        const DownloadResult result = Fetch(downloader, url);
        EXPECT_FALSE(result.Ok()) << url;
        EXPECT_FALSE(result.error.empty()) << url;
        EXPECT_TRUE(result.data.empty()) << url;
    }
}

TEST_F(DownloaderTest, ManyDownloadsRunTogether) {
    testing::LoopbackHttpServer server({{"/slow", {200, "late", std::chrono::milliseconds(200)}}});
    std::ofstream(dir.Path() / "fast.txt") << "fast";
    Downloader downloader(queue);
    // Both callbacks run inside Drain on this thread, so the list needs no lock.
    std::vector<std::string> order;
    // The slow request is started first on purpose: downloads done one after the other would give
    // "slow", "fast". A failure puts its error text in the list, so the final comparison shows it.
    downloader.Get(server.Url("/slow"),
                   [&](const DownloadResult& r) { order.push_back(r.Ok() ? "slow" : r.error); });
    downloader.Get(FileUrl(dir.Path() / "fast.txt"),
                   [&](const DownloadResult&) { order.emplace_back("fast"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (order.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        queue.WaitForWork(std::chrono::milliseconds(20));
        queue.Drain();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"})) << "a slow server must not hold up a file";
}

}  // namespace
}  // namespace engine
