#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"

namespace engine {

struct CurlLibrary;

// The HTTP client on libcurl: one worker thread runs every transfer at once on a multi handle, so a slow
// server never holds up the frame or another request. Speaks http:// and https://, and reads file://
// addresses itself on the worker (GET only, answered as status 200) so that the game's own files load
// the same way. libcurl is loaded by the worker when the first request for the network comes; when it
// cannot be loaded every such request fails with the reason, and files are still read.
class CurlHttpClient : public HttpClient {
public:
    // No request waits longer than this, whatever it asks for.
    static constexpr std::chrono::milliseconds kLongestTimeout{120000};

    struct Options {
        // A reply (headers and body) larger than this is cut off and reported as an error rather than
        // filling memory.
        std::size_t maxBytes = 64u << 20;
        // file:// addresses are read only from below one of these folders, so an address that came from a
        // service cannot make the game read other files; none allows any file (tests, tools).
        std::vector<std::filesystem::path> fileRoots;
    };

    explicit CurlHttpClient(MainThreadQueue& queue) : CurlHttpClient(queue, Options{}) {}
    CurlHttpClient(MainThreadQueue& queue, Options options);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Send(HttpRequest request, Callback onDone) override;

private:
    struct Transfer;

    void Run();
    // Loads libcurl and makes the multi handle the first time; false with the reason when that failed,
    // then and for every later request, without trying again.
    bool LoadLibrary(std::string& error);
    // Wakes the worker, wherever it waits.
    void Wake();
    void Start(std::unique_ptr<Transfer> transfer);
    // Why the request must not be sent, or empty when it may.
    static std::string Refusal(const HttpRequest& request);
    // Why libcurl must not be given the address (parsed into the transfer), or empty when it may.
    static std::string AddressRefusal(Transfer& transfer);
    void ReadFile(std::unique_ptr<Transfer> transfer);
    // The file `path` names with every link followed, when it lies below one of the roots; else empty.
    std::filesystem::path AllowedFile(const std::string& path) const;
    void Finish(void* easy, int code);
    void Complete(std::unique_ptr<Transfer> transfer, std::string error);

    MainThreadQueue& queue_;
    const Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Set once by the worker, under the mutex, when libcurl is loaded. The multi handle is kept opaque
    // so that includers need not see libcurl.
    const CurlLibrary* curl_ = nullptr;
    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> requested_;
    bool stopping_ = false;

    // Worker thread only.
    std::string libraryError_;
    std::map<void*, std::unique_ptr<Transfer>> running_;
    std::thread thread_;
};

}  // namespace engine
