/*
 * Downloads addresses on one worker thread that drives a libcurl multi handle. Get queues a
 * Transfer under the mutex and wakes the worker; Run swaps the queue out, Start checks and
 * launches each one, Finish turns libcurl's result into an error text or none, and Complete posts
 * it to the main-thread queue. Each Expect made in Get is matched by one PostExpected, from
 * Complete or, for transfers cut short, from the destructor.
 */
#include "engine/net/Downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Shared by all downloaders, so the global set-up below runs once however many are made.
std::once_flag curlInitialised;

CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

}  // namespace

// One download and its easy handle. libcurl keeps raw pointers to this object and its error
// buffer, so it must outlive the handle and stay at one address; only the unique_ptr to it is
// moved.
struct Downloader::Transfer {
    std::string url;
    Callback onDone;
    std::vector<std::uint8_t> data;
    std::size_t maxBytes = 0;
    long status = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* easy = nullptr;

    // The handle is null when the download was refused before one was made.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }

    // Returning 0 for a piece that is not empty makes libcurl abort. The piece that would pass
    // maxBytes is not stored, and tooLarge lets Finish name the real cause.
    static std::size_t Write(char* bytes, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        if (transfer->data.size() + length > transfer->maxBytes) {
            transfer->tooLarge = true;
            return 0;
        }
        transfer->data.insert(transfer->data.end(), bytes, bytes + length);
        return length;
    }
};

Downloader::Downloader(MainThreadQueue& queue, Options options) : queue_(queue), options_(options) {
    std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Made before the thread starts, because Run uses it without further checks.
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
}

// Once the worker has been joined, both containers can be read without the lock. Easy handles must
// leave the multi handle before they are destroyed, and the multi handle is cleaned up last.
Downloader::~Downloader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Without this the worker could sit in its poll for up to a second before it sees stopping_.
    curl_multi_wakeup(Multi(multi_));
    thread_.join();
    // Transfers that never finish will never reply; a headless frame must not wait for them.
    for (std::size_t i = 0; i < running_.size() + requested_.size(); ++i) queue_.PostExpected([] {});
    for (auto& [easy, transfer] : running_) curl_multi_remove_handle(Multi(multi_), easy);
    running_.clear();
    curl_multi_cleanup(Multi(multi_));
}

void Downloader::Get(std::string url, Callback onDone) {
    auto transfer = std::make_unique<Transfer>();
    transfer->url = std::move(url);
    transfer->onDone = std::move(onDone);
    transfer->maxBytes = options_.maxBytes;
    // Comes before the transfer is queued, so the worker cannot post the answer first.
    queue_.Expect();
    {
        std::lock_guard lock(mutex_);
        requested_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(Multi(multi_));
}

// stopping_ is tested before the swap, so requests left at shutdown remain in requested_ for the
// destructor to count. The poll ends on network activity, a wakeup or after a second.
void Downloader::Run() {
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            fresh.swap(requested_);
        }
        for (auto& transfer : fresh) Start(std::move(transfer));
        int active = 0;
        curl_multi_perform(Multi(multi_), &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
            if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
        }
        curl_multi_poll(Multi(multi_), nullptr, 0, 1000, nullptr);
    }
}

bool Downloader::FileAllowed(const std::string& url) const {
    constexpr std::string_view kFileScheme = "file://";
    if (options_.fileRoot.empty() || url.compare(0, kFileScheme.size(), kFileScheme) != 0) return true;
    int length = 0;
    // Decoded before the check, so that escaped dots count as dots: "/data/%2e%2e/x" becomes
    // "/data/../x", which resolves to "/x".
    char* decoded = curl_easy_unescape(nullptr, url.c_str() + kFileScheme.size(),
                                       static_cast<int>(url.size() - kFileScheme.size()), &length);
    if (!decoded) return false;
    const std::string path(decoded, static_cast<std::size_t>(length));
    curl_free(decoded);
    std::error_code error;
    const auto file = std::filesystem::weakly_canonical(path, error);
    const auto root = std::filesystem::weakly_canonical(options_.fileRoot, error);
    if (error) return false;
    // Compares whole path components, not characters. With the root "/game/data", the file
    // "/game/data2/a" differs at "data2" before the root is used up and is refused, though its
    // text starts the same way.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end();
}

// The early returns go through Complete, so a refused download is answered as well.
void Downloader::Start(std::unique_ptr<Transfer> transfer) {
    if (transfer->url.empty()) {
        Complete(std::move(transfer), "no address to download");
        return;
    }
    if (!FileAllowed(transfer->url)) {
        Complete(std::move(transfer), "file address outside the game's own files");
        return;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        Complete(std::move(transfer), "cannot start a download");
        return;
    }
    transfer->easy = easy;
    const long timeout = static_cast<long>(options_.timeout.count());
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout);
    // Connecting gets at most 10 seconds of the whole timeout: 30000 gives 10000, 4000 stays 4000.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, 10000L));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A web server must not be able to redirect the game into its own files.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "PillarHop");
    curl_multi_add_handle(Multi(multi_), easy);
    // The map owns the transfer while libcurl works on it, and the easy handle is the key by which
    // Finish finds it again.
    running_.emplace(easy, std::move(transfer));
}

// The message's handle leads back to the transfer, which leaves the map and the multi handle
// before it is destroyed.
void Downloader::Finish(void* easy, int code) {
    auto it = running_.find(easy);
    if (it == running_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    running_.erase(it);
    curl_multi_remove_handle(Multi(multi_), transfer->easy);
    // Read before the outcome is judged, so a failed download also carries the status if the
    // server sent one.
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->status);
    std::string error;
    // Tested first, because the abort from Write also shows up as an error code.
    if (transfer->tooLarge) {
        error = "download larger than " + std::to_string(options_.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        error =
            transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(static_cast<CURLcode>(code));
    } else if (transfer->status >= 400) {
        error = "HTTP error " + std::to_string(transfer->status);
    }
    Complete(std::move(transfer), std::move(error));
}

// Without a callback an empty task still settles the Expect. The transfer is destroyed on return,
// here on the worker, so what the callback needs is moved out first.
void Downloader::Complete(std::unique_ptr<Transfer> transfer, std::string error) {
    if (!transfer->onDone) {
        queue_.PostExpected([] {});
        return;
    }
    DownloadResult result;
    result.url = std::move(transfer->url);
    result.status = transfer->status;
    result.error = std::move(error);
    // Bytes from a failed download, such as the page sent with a 404, are not passed on.
    if (result.Ok()) result.data = std::move(transfer->data);
    queue_.PostExpected(
        [onDone = std::move(transfer->onDone), result = std::move(result)] { onDone(result); });
}

}  // namespace engine
