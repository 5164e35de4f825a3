/*
 * Takes requests from callers' threads and carries them out on one worker thread, posting each
 * outcome back through the main-thread queue. Send puts a Transfer in requested_; Run swaps that
 * list out, Start refuses it, reads it as a file or hands it to the multi handle, and Finish picks
 * it up when libcurl reports it done. These paths end in Complete, which pays back the Expect made
 * in Send with one PostExpected. requested_, stopping_ and the setting of multi_ are guarded by
 * mutex_, while running_ belongs to the worker until the destructor has joined it.
 */
#include "engine/net/CurlHttpClient.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/CurlLibrary.h"
#include "engine/net/FileAddress.h"

namespace engine {
namespace {

// Every header line of one reply together; a server that sends more is cut off.
constexpr std::size_t kMaxHeaderBytes = 256u << 10;

// The header holds the multi handle as void*, so each libcurl call here goes through this cast.
CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

// The part of `url` asked for (decoded when `flags` say so), or empty.
std::string UrlPart(const CurlLibrary& curl, CURLU* url, CURLUPart part, unsigned int flags) {
    // libcurl allocates the text, so it is copied and then released with libcurl's own free. A
    // part the address lacks comes back as an error code and so as an empty string.
    char* text = nullptr;
    if (curl.urlGet(url, part, &text, flags) != CURLUE_OK || !text) return {};
    std::string copy(text);
    curl.free(text);
    return copy;
}

// Only capital letters pass: "GET" and "PATCH" do, "get" and an empty string do not. The method is
// later compared with exact names such as "HEAD" and may go into the request line as it stands.
bool IsMethod(const std::string& method) {
    return !method.empty() &&
           std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A CR or LF inside a value would end the header line early and turn the rest into a line of its
// own.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// A colon would move the split between name and value, and blanks or line breaks would break the
// line, so a name holding one is refused.
bool IsHeaderName(std::string_view name) {
    return !name.empty() && name.find_first_of(":\r\n \t") == std::string_view::npos;
}

// Once a first character to keep is found, a last one must exist too, so `last` needs no check.
// For "  a b\r\n", first is 2 and last is 4, which gives the 3 characters "a b".
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// One request with what libcurl needs while it runs. The easy handle keeps raw pointers into this
// object (callback target, error buffer, request body), so it must stay at one address: it is
// passed on by unique_ptr and never copied or moved itself.
struct CurlHttpClient::Transfer {
    // Set once the worker has the library, before any handle is made.
    const CurlLibrary* curl = nullptr;
    // Must stay unchanged while the handle runs, because libcurl reads the body from here without
    // copying it.
    HttpRequest request;
    Callback onDone;
    HttpResponse response;
    std::size_t maxBytes = 0;
    // Counts across redirects and interim answers; it is not reset when a new status line clears
    // the kept headers.
    std::size_t headerBytes = 0;
    // The two flags record why a callback stopped the transfer, since libcurl itself reports just
    // a general write error.
    bool tooLarge = false;
    bool headersTooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
    CURLU* address = nullptr;
    curl_slist* headerList = nullptr;
    CURL* easy = nullptr;

    // A request refused early, or one for a file, has no library set and owns no handles, so there
    // is nothing to release.
    ~Transfer() {
        // The easy handle refers to the address and the header list: it goes first.
        if (!curl) return;
        if (easy) curl->easyCleanup(easy);
        if (headerList) curl->slistFreeAll(headerList);
        if (address) curl->urlCleanup(address);
    }

    // Called by libcurl on the worker for each piece of the body. Returning fewer bytes than were
    // offered makes libcurl abort the transfer, so a piece that would pass maxBytes is dropped
    // whole and 0 is returned; a body of exactly maxBytes is still accepted.
    static std::size_t WriteBody(char* bytes, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        if (transfer->response.body.size() + length > transfer->maxBytes) {
            transfer->tooLarge = true;
            return 0;
        }
        transfer->response.body.append(bytes, length);
        return length;
    }

    // libcurl hands over one complete header line per call. "Content-Type: text/html\r\n" has its
    // colon at 12 and is kept as "Content-Type" and "text/html". The blank line that ends the
    // headers has no colon and is passed over, and a repeated name gets an entry of its own each
    // time.
    static std::size_t WriteHeader(char* bytes, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        transfer->headerBytes += length;
        if (transfer->headerBytes > kMaxHeaderBytes) {
            transfer->headersTooLarge = true;
            return 0;
        }
        const std::string_view line(bytes, length);
        // A new status line starts another reply (after a redirect or an interim answer): only the last
        // reply's headers are kept.
        if (line.starts_with("HTTP/")) {
            transfer->response.headers.clear();
            return length;
        }
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && colon > 0) {
            transfer->response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                                    std::string(Trim(line.substr(colon + 1))));
        }
        return length;
    }
};

CurlHttpClient::CurlHttpClient(MainThreadQueue& queue, Options options)
    : queue_(queue), options_(std::move(options)) {
    // Started in the body, when the members Run uses have been built.
    thread_ = std::thread([this] { Run(); });
}

// After the join nothing else touches running_ or requested_, so both are read without the lock.
// Run checks stopping_ before it swaps, so no transfer can be left in its local list: each is
// finished, running or still requested.
CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    thread_.join();
    // Transfers that never finish will never answer; a headless frame must not wait for them.
    for (std::size_t i = 0; i < running_.size() + requested_.size(); ++i) queue_.PostExpected([] {});
    // Without a multi handle nothing can be running. Otherwise the order matters: easy handles
    // leave the multi handle, clearing running_ destroys them, and the multi handle goes last.
    if (!multi_) return;
    for (auto& [easy, transfer] : running_) curl_->multiRemoveHandle(Multi(multi_), easy);
    running_.clear();
    curl_->multiCleanup(Multi(multi_));
}

void CurlHttpClient::Send(HttpRequest request, Callback onDone) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->onDone = std::move(onDone);
    transfer->maxBytes = options_.maxBytes;
    // Announced before the worker can see the transfer, so its PostExpected cannot come ahead of
    // the Expect it answers.
    queue_.Expect();
    {
        std::lock_guard lock(mutex_);
        requested_.push_back(std::move(transfer));
    }
    Wake();
}

// The worker sleeps on wake_ until the multi handle exists and in multiPoll afterwards, so the
// handle decides which signal is sent. multiWakeup may be called from another thread, and the
// handle stays valid outside the lock because it is set once and released only after the worker
// has been joined.
void CurlHttpClient::Wake() {
    {
        std::lock_guard lock(mutex_);
        if (!multi_) {
            wake_.notify_one();
            return;
        }
    }
    curl_->multiWakeup(Multi(multi_));
}

// Runs on the worker, the one thread that writes multi_, so it can read it here without the lock.
bool CurlHttpClient::LoadLibrary(std::string& error) {
    if (multi_) return true;
    if (!libraryError_.empty()) {
        error = libraryError_;
        return false;
    }
    const CurlLibrary* curl = Curl(error);
    CURLM* multi = curl ? curl->multiInit() : nullptr;
    if (!multi) {
        libraryError_ = curl ? std::string("cannot start libcurl") : error;
        error = libraryError_;
        engine::LogError("HTTP client: " + libraryError_);
        return false;
    }
    // Wake reads multi_ from other threads. Both pointers are set under one lock, so a thread that
    // sees the multi handle also sees the function table it needs.
    std::lock_guard lock(mutex_);
    curl_ = curl;
    multi_ = multi;
    return true;
}

// Each round takes the new requests, starts them, lets libcurl do what it can without blocking,
// collects what has finished and then waits.
void CurlHttpClient::Run() {
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::unique_lock lock(mutex_);
            // Until libcurl is loaded there is no multi handle to wait on: the worker sleeps here.
            if (!multi_) wake_.wait(lock, [this] { return stopping_ || !requested_.empty(); });
            // Checked before the swap, so requests still queued at shutdown stay in requested_,
            // where the destructor counts them.
            if (stopping_) return;
            fresh.swap(requested_);
        }
        for (auto& transfer : fresh) Start(std::move(transfer));
        // Still no handle after refused requests, file reads or a failed load: go back to sleeping
        // on wake_.
        if (!multi_) continue;
        int active = 0;
        curl_->multiPerform(Multi(multi_), &active);
        int left = 0;
        // Finish removes the easy handle, after which the message is no longer valid; the handle
        // and result are therefore passed by value and the message is not used again.
        while (CURLMsg* message = curl_->multiInfoRead(Multi(multi_), &left)) {
            if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
        }
        // Returns early on network activity or a wakeup; otherwise the queue and stopping_ are
        // looked at again after at most about a second.
        curl_->multiPoll(Multi(multi_), nullptr, 0, 1000, nullptr);
    }
}

// Links and ".." are resolved before the comparison, so the folder test sees where the path really
// leads: "/game/data/../x" is tested as "/game/x". An empty result means refused, also when the
// path cannot be resolved.
std::filesystem::path CurlHttpClient::AllowedFile(const std::string& path) const {
    std::error_code error;
    auto file = std::filesystem::weakly_canonical(path, error);
    if (error) return {};
    if (options_.fileRoots.empty()) return file;
    const bool below = std::any_of(options_.fileRoots.begin(), options_.fileRoots.end(),
                                   [&file](const auto& folder) { return InsideFolder(file, folder); });
    return below ? file : std::filesystem::path{};
}

// Needs no library, so it covers file addresses too and a bad request is answered without loading
// libcurl.
std::string CurlHttpClient::Refusal(const HttpRequest& request) {
    if (request.url.empty()) return "no address to send to";
    if (!IsMethod(request.method)) return "'" + request.method + "' is not a request method";
    for (const auto& [name, value] : request.headers) {
        if (!IsHeaderName(name) || HasLineBreak(value)) return "header '" + name + "' cannot be sent";
    }
    return {};
}

// Needs transfer.curl to be set. The parsed address is stored in the transfer at once, so its
// destructor frees it on refusal, and Start gives this same handle to libcurl, so the address
// checked is the one sent. With flags 0 a scheme must be written out: "example/x" is not valid.
std::string CurlHttpClient::AddressRefusal(Transfer& transfer) {
    const CurlLibrary& curl = *transfer.curl;
    transfer.address = curl.url();
    if (!transfer.address ||
        curl.urlSet(transfer.address, CURLUPART_URL, transfer.request.url.c_str(), 0) != CURLUE_OK)
        return "not a valid address";
    const std::string scheme = UrlPart(curl, transfer.address, CURLUPART_SCHEME, 0);
    if (scheme == "http" || scheme == "https") return {};
    // Every file address was read before libcurl saw it; one that libcurl alone takes for a file is not
    // one of the game's.
    if (scheme == "file") return "not a valid address";
    return "addresses of kind '" + scheme + "' are not supported";
}

// Reads within the worker's loop, so running transfers are not advanced until the read returns.
void CurlHttpClient::ReadFile(std::unique_ptr<Transfer> transfer) {
    std::string error;
    const FileAddress address = ParseFileAddress(transfer->request.url);
    if (transfer->request.method != "GET") {
        error = "file addresses can only be read";
    } else if (!address.error.empty()) {
        error = address.error;
    } else if (const std::filesystem::path file = AllowedFile(address.path); file.empty()) {
        error = "file address outside the game's own files";
    } else {
        error = ReadFileBytes(file, options_.maxBytes, transfer->response.body);
        // Set even when the read failed, which does no harm: Complete drops the response whenever
        // there is an error.
        transfer->response.status = 200;
    }
    Complete(std::move(transfer), std::move(error));
}

// Goes from the cheapest check to the dearest. Each early return hands the transfer to Complete,
// so the caller gets an answer whichever step fails.
void CurlHttpClient::Start(std::unique_ptr<Transfer> transfer) {
    if (std::string refusal = Refusal(transfer->request); !refusal.empty()) {
        Complete(std::move(transfer), std::move(refusal));
        return;
    }
    if (IsFileAddress(transfer->request.url)) {
        ReadFile(std::move(transfer));
        return;
    }
    // libcurl loads with the first request that needs it, on this thread, so neither the start nor a
    // frame waits for it.
    if (std::string error; !LoadLibrary(error)) {
        Complete(std::move(transfer), std::move(error));
        return;
    }
    // Must come before AddressRefusal, which calls through it, and before any handle is made, as
    // the destructor frees nothing without it.
    transfer->curl = curl_;
    if (std::string refusal = AddressRefusal(*transfer); !refusal.empty()) {
        Complete(std::move(transfer), std::move(refusal));
        return;
    }
    CURL* easy = curl_->easyInit();
    if (!easy) {
        Complete(std::move(transfer), "cannot start a request");
        return;
    }
    transfer->easy = easy;
    // Refers into the transfer, and stays valid after the move into running_ because the object
    // itself does not move.
    const HttpRequest& request = transfer->request;
    // The lower bound matters because libcurl takes 0 as no limit at all. A request for 0 ms gets
    // 1, and one for 300000 gets 120000.
    const long timeout =
        static_cast<long>(std::clamp(request.timeout, std::chrono::milliseconds(1), kLongestTimeout).count());
    curl_->easySetopt(easy, CURLOPT_CURLU, transfer->address);
    curl_->easySetopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::WriteBody);
    curl_->easySetopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_->easySetopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::WriteHeader);
    curl_->easySetopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_->easySetopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_->easySetopt(easy, CURLOPT_TIMEOUT_MS, timeout);
    // Connecting may take 10 seconds at most, or the whole timeout if that is shorter: 30000 gives
    // 10000, 5000 stays 5000.
    curl_->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, 10000L));
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    curl_->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A web server must not be able to redirect the game into its own files.
    curl_->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Without this a redirect reply is handed to the caller as it came; with it, a sixth redirect
    // in a row fails the transfer.
    if (request.followRedirects) {
        curl_->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_->easySetopt(easy, CURLOPT_MAXREDIRS, 5L);
    }
    curl_->easySetopt(easy, CURLOPT_USERAGENT, "PillarHop");

    // Tells libcurl that no body will follow the headers, so it does not wait for one.
    if (request.method == "HEAD") {
        curl_->easySetopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST" || !request.body.empty()) {
        // Setting post fields makes the request a POST, so another method with a body, such as
        // PUT, needs its own name put back.
        if (request.method != "POST") curl_->easySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // The size is given because the body may hold zero bytes, at which libcurl would otherwise
        // stop. The data itself is not copied.
        curl_->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_->easySetopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method != "GET") {
        curl_->easySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // "Expect: 100-continue" would hold a large body back for a round trip.
    transfer->headerList = curl_->slistAppend(transfer->headerList, "Expect:");
    for (const auto& [name, value] : request.headers) {
        // libcurl sends a header without a value only when it is written "Name;".
        std::string line = name;
        // ("Accept", "") becomes "Accept;" and ("X-Id", "7") becomes "X-Id: 7".
        line += value.empty() ? ";" : ": ";
        line += value;
        // The list keeps its own copy of the text, so `line` may go out of scope.
        transfer->headerList = curl_->slistAppend(transfer->headerList, line.c_str());
    }
    curl_->easySetopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    curl_->multiAddHandle(Multi(multi_), easy);
    // No callback can run between the two steps: libcurl works on the handle only inside
    // multiPerform, which this same thread calls later.
    running_.emplace(easy, std::move(transfer));
}

// Takes the transfer out of running_ and the multi handle before Complete destroys it. The size
// flags are tested before `code`, since a stop by our own callback also arrives as an error code.
// A status such as 404 is not an error here: the caller receives the whole reply and judges it.
void CurlHttpClient::Finish(void* easy, int code) {
    auto it = running_.find(easy);
    if (it == running_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    running_.erase(it);
    curl_->multiRemoveHandle(Multi(multi_), transfer->easy);
    std::string error;
    if (transfer->tooLarge) {
        error = "reply larger than " + std::to_string(options_.maxBytes) + " bytes";
    } else if (transfer->headersTooLarge) {
        error = "reply headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes";
    } else if (code != CURLE_OK) {
        // The buffer holds the more detailed message, but libcurl may leave it empty; then the
        // general text for the code is used.
        error =
            transfer->errorText[0] ? transfer->errorText : curl_->easyStrerror(static_cast<CURLcode>(code));
    } else {
        curl_->easyGetinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->response.status);
    }
    Complete(std::move(transfer), std::move(error));
}

// Takes ownership, so the transfer and its handles are released on the worker when this returns.
// With an error the caller gets only the text, not a body received in part. Without a callback an
// empty task is still posted to match the Expect in Send.
void CurlHttpClient::Complete(std::unique_ptr<Transfer> transfer, std::string error) {
    if (!transfer->onDone) {
        queue_.PostExpected([] {});
        return;
    }
    HttpResponse response;
    if (error.empty()) {
        response = std::move(transfer->response);
    } else {
        response.error = std::move(error);
    }
    queue_.PostExpected([onDone = std::move(transfer->onDone), response = std::move(response)]() mutable {
        onDone(std::move(response));
    });
}

}  // namespace engine
