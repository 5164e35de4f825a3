#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/Downloader.h"
#include "platform/TempDir.h"

namespace contract {

// What a downloader under test is made with: the folder file addresses are confined to (empty: any
// file), how long a download may take and how large it may be.
struct DownloaderSetup {
    std::filesystem::path fileRoot;
    std::chrono::milliseconds timeout{15000};
    std::size_t maxBytes = 64u << 20;
};

// One implementation of the downloader, made fresh for each test.
struct DownloaderImplementation {
    std::string name;
    std::function<std::unique_ptr<engine::Downloader>(engine::MainThreadQueue&, const DownloaderSetup&)> make;
};

inline std::ostream& operator<<(std::ostream& out, const DownloaderImplementation& implementation) {
    return out << implementation.name;
}

// The behaviour every downloader shares, whatever carries the bytes.
class DownloaderContract : public ::testing::TestWithParam<DownloaderImplementation> {
protected:
    std::unique_ptr<engine::Downloader> Make(const DownloaderSetup& setup = {}) {
        return GetParam().make(queue, setup);
    }
    engine::DownloadResult Fetch(engine::Downloader& downloader, const std::string& url);
    std::string FileUrl(const std::filesystem::path& file) const { return "file://" + file.string(); }

    platform::testing::TempDir dir;
    engine::MainThreadQueue queue;
};

}  // namespace contract
