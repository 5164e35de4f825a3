/*
 * Registers the HTTP downloader with the shared downloader tests, through a function that builds
 * it over a curl client from the fixture's queue and setup.
 */
#include "contract/DownloaderContract.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/HttpDownloader.h"

namespace contract {
namespace {

std::unique_ptr<engine::Downloader> MakeHttpDownloader(engine::MainThreadQueue& queue,
                                                       const DownloaderSetup& setup) {
    auto client = std::make_shared<engine::CurlHttpClient>(
        queue, engine::CurlHttpClient::Options{setup.maxBytes, setup.fileRoot});
    // The time limit goes to the downloader, while the size limit went to its client.
    return std::make_unique<engine::HttpDownloader>(client, engine::HttpDownloader::Options{setup.timeout});
}

INSTANTIATE_TEST_SUITE_P(Implementations, DownloaderContract,
                         ::testing::Values(DownloaderImplementation{"Http", MakeHttpDownloader}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace contract
