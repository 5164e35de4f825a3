#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Header lines in the order they were sent; a name may appear more than once.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One exchange: the method ("GET", "POST", "PUT", "DELETE", ...), an absolute address, the headers, the
// body and how long the whole exchange may take.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::chrono::milliseconds timeout{15000};
    // Downloads follow redirects (to web addresses only); service calls answer where they were sent.
    bool followRedirects = false;
};

// What came back: the status, headers and body of the reply, or, when no reply arrived (no connection,
// timeout, reply too large, refused address), only `error`, a text to log.
struct HttpResponse {
    long status = 0;
    HttpHeaders headers;
    std::string body;
    std::string error;

    bool Arrived() const { return error.empty(); }
    // The first header of that name, whatever its case; empty when there is none.
    std::string Header(std::string_view name) const;
};

// Sends requests off the main thread. Each request answers exactly once: its callback runs on the main
// thread when the engine drains its queue, never inside Send (an absent callback is skipped). The work
// counts as expected work of the queue, so a headless frame waits for the reply and a seeded run repeats.
// Requests still running when the client is destroyed are dropped without an answer.
class HttpClient {
public:
    using Callback = std::function<void(HttpResponse)>;

    virtual ~HttpClient() = default;
    virtual void Send(HttpRequest request, Callback onDone) = 0;
};

}  // namespace engine
