/*
 * Resolves a clip address to a file on disk, answering with either a path or a VAST error code.
 * Fetch checks file addresses in place, looks web addresses up in the cache folder and downloads
 * those it lacks. A download passes to Store, which writes it under a temporary name, renames it
 * and has Trim remove old clips. The folder itself is the only index: a clip is cached when a file
 * exists under the name CachedFile derives from its address.
 */
#include "platform/ads/MediaCache.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/net/FileAddress.h"
#include "platform/ads/AdTracker.h"

namespace platform::ads {

namespace {

// A stable name for an address (FNV-1a), the same in every build.
std::string NameOf(const std::string& address) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : address) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    // Filled from the last digit backwards, so small hashes keep their leading zeros: 42 ends in
    // 2a after fourteen zeros.
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<std::size_t>(i)] = kHex[hash & 15];
    return name;
}

MediaCache::Result Failure(VastErrorCode code, std::string error) {
    return {std::nullopt, code, std::move(error)};
}

}  // namespace

MediaCache::MediaCache(std::shared_ptr<engine::HttpClient> http, Options options)
    : downloader_(std::move(http), engine::HttpDownloader::Options{options.timeout}),
      options_(std::move(options)) {}

std::filesystem::path MediaCache::CachedFile(const std::string& address) const {
    // The query and fragment are cut for the extension only, so clip.webm?v=2 keeps .webm, while
    // the name hashes the whole address and another query gets its own file.
    std::string extension = std::filesystem::path(address.substr(0, address.find_first_of("?#"))).extension();
    // The limit counts the dot: .webm just fits, and anything longer becomes .mp4.
    if (extension.empty() || extension.size() > 5) extension = ".mp4";
    return options_.folder / (NameOf(address) + extension);
}

void MediaCache::Fetch(const std::string& address, Callback onDone) {
    if (engine::IsFileAddress(address)) {
        const engine::FileAddress parsed = engine::ParseFileAddress(address);
        const std::filesystem::path file = parsed.path;
        std::error_code error;
        if (!parsed.error.empty()) {
            // The checks run from the address to the disk: it must parse, then lie inside the
            // assets folder, and only then is the file looked up.
            onDone(Failure(VastErrorCode::FileNotFound,
                           "clip address '" + address + "' cannot be read (" + parsed.error + ")"));
        } else if (!engine::InsideFolder(file, options_.assetsDir)) {
            onDone(
                Failure(VastErrorCode::FileNotFound, "clip " + address + " is outside the game's own files"));
        } else if (!std::filesystem::is_regular_file(file, error)) {
            onDone(Failure(VastErrorCode::FileNotFound, "clip " + address + " is missing"));
        } else {
            onDone({file, VastErrorCode::Undefined, {}});
        }
        return;
    }
    if (!IsWebAddress(address)) {
        onDone(Failure(VastErrorCode::FileNotFound, "clip address '" + address + "' cannot be fetched"));
        return;
    }
    std::error_code error;
    // A file under this name is a whole clip, since Store renames it into place after writing. A
    // hit answers inside this call, without a download.
    if (const auto cached = CachedFile(address); std::filesystem::is_regular_file(cached, error)) {
        onDone({cached, VastErrorCode::Undefined, {}});
        return;
    }
    downloader_.Get(address, [this, alive = std::weak_ptr<bool>(alive_), address,
                              onDone = std::move(onDone)](const engine::DownloadResult& download) {
        // The cache may be gone when the download ends; Store reads its members, so this check
        // comes first.
        if (alive.expired()) return;
        onDone(Store(address, download));
    });
}

MediaCache::Result MediaCache::Store(const std::string& address,
                                     const engine::DownloadResult& download) const {
    if (!download.Ok()) {
        // A timeout is recognised by the downloader's error text, so rewording that text would
        // turn it into FileNotFound.
        const bool timedOut = download.status == 0 && download.error.find("timed out") != std::string::npos;
        return Failure(timedOut ? VastErrorCode::MediaTimeout : VastErrorCode::FileNotFound,
                       "clip " + address + ": " + download.error);
    }
    if (download.data.empty()) return Failure(VastErrorCode::FileNotFound, "clip " + address + " is empty");
    const std::filesystem::path file = CachedFile(address);
    const std::filesystem::path part = file.string() + ".part";
    std::error_code error;
    // An error here is not checked, because opening the file below then fails and is reported as a
    // write failure.
    std::filesystem::create_directories(options_.folder, error);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(download.data.data()),
                  static_cast<std::streamsize>(download.data.size()));
        // The stream keeps any earlier failure, so this one test covers opening, writing and
        // flushing. The block closes the file before it is renamed.
        if (!out.flush())
            return Failure(VastErrorCode::LinearError, "cannot write the clip to " + part.string());
    }
    std::filesystem::rename(part, file, error);
    if (error) return Failure(VastErrorCode::LinearError, "cannot keep the clip as " + file.string());
    Trim(file);
    return {file, VastErrorCode::Undefined, {}};
}

// Age is the time of writing, and using a cached clip does not renew it. Files still being written
// are neither counted nor removed.
void MediaCache::Trim(const std::filesystem::path& keep) const {
    std::error_code error;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> clips;
    for (const auto& entry : std::filesystem::directory_iterator(options_.folder, error))
        if (entry.is_regular_file(error) && entry.path().extension() != ".part")
            clips.emplace_back(entry.last_write_time(error), entry.path());
    if (clips.size() <= options_.maxFiles) return;
    std::sort(clips.begin(), clips.end());
    // With 18 clips and a limit of 16, indexes 0 and 1 go, the two oldest. The clip just stored is
    // spared even if its time sorts it among them, since its path is about to be handed out.
    for (std::size_t i = 0; i + options_.maxFiles < clips.size(); ++i)
        if (clips[i].second != keep) std::filesystem::remove(clips[i].second, error);
}

}  // namespace platform::ads
