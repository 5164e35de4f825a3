/*
 * Checks downloads made through injected faults against a small HTTP server on the local machine.
 * A fetch passes through the faulty wrapper to the curl-based downloader, and its result comes
 * back on the main-thread queue. The server's list of requests tells a download that was never
 * sent from one that was served and then lost.
 */
#include "platform/faults/FaultyDownloader.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/net/CurlHttpClient.h"
#include "engine/net/HttpDownloader.h"
#include "engine/net/LoopbackHttpServer.h"
#include "platform/ServiceAwait.h"

namespace platform {
namespace {

class FaultyDownloaderTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Downloader> Faulty(FaultSettings faults) {
        return std::make_unique<FaultyDownloader>(
            std::make_unique<engine::HttpDownloader>(std::make_shared<engine::CurlHttpClient>(queue)),
            FaultInjector::Make(queue, faults, "downloads"));
    }
    engine::DownloadResult Fetch(engine::Downloader& downloader, const std::string& url) {
        std::optional<engine::DownloadResult> result;
        downloader.Get(url, [&](const engine::DownloadResult& done) { result = done; });
        // Pumping inside the helper also keeps the downloader in use until the answer is in; the
        // tests pass a temporary that lives just until Fetch returns.
        testing::PumpUntil(queue, [&] { return result.has_value(); });
        EXPECT_TRUE(result);
        return result.value_or(engine::DownloadResult{});
    }

    // One known path, answered with status 200 and the body "picture".
    engine::testing::LoopbackHttpServer server{{{"/avatar.png", {200, "picture", {}, {}}}}};
    engine::MainThreadQueue queue;
};

TEST_F(FaultyDownloaderTest, AnUnreachableDownloadNeverAsksTheServer) {
    const auto result = Fetch(*Faulty({0, 1.0, 0.0, 0}), server.Url("/avatar.png"));
    EXPECT_EQ(result.error, "service unavailable (injected fault)");
    // A failed result still carries the address that was asked for, so a caller can tell which
    // download it belongs to.
    EXPECT_EQ(result.url, server.Url("/avatar.png"));
    EXPECT_TRUE(result.data.empty());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(FaultyDownloaderTest, ALostDownloadWasServedButBringsNoData) {
    const auto result = Fetch(*Faulty({0, 0.0, 1.0, 0}), server.Url("/avatar.png"));
    EXPECT_EQ(result.error, "service unavailable: the reply was lost (injected fault)");
    EXPECT_EQ(result.url, server.Url("/avatar.png"));
    EXPECT_TRUE(result.data.empty());
    // Exactly one request: the file was served, and losing the reply did not cause a second try.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(FaultyDownloaderTest, LatencyDelaysTheBytesAndKeepsThem) {
    // Taken before the downloader is built, so the measured time covers the whole delay.
    const auto start = std::chrono::steady_clock::now();
    const auto result = Fetch(*Faulty({300, 0.0, 0.0, 0}), server.Url("/avatar.png"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    ASSERT_TRUE(result.Ok()) << result.error;
    // The bytes must come through the wait unchanged, not just a success without its data.
    EXPECT_EQ(std::string(result.data.begin(), result.data.end()), "picture");
}

}  // namespace
}  // namespace platform
