#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "platform/faults/DelayLine.h"
#include "platform/network/RetryPolicy.h"

namespace platform::network {

// Sends one service's requests over the HTTP client and tries again, when that is safe, after a failure
// the service calls passing: no reply (no connection, timeout), 408, 429 and 5xx. The waits between
// attempts come from a timer thread, so no frame waits for them; a Retry-After that fits the policy's
// budget is honoured. The final reply, whatever it is, reaches `onDone` on the main thread. Replies
// arriving after this object is gone are dropped. Logs name the method and the path only: queries and
// headers may carry keys and tokens.
class HttpCaller {
public:
    using Callback = std::function<void(engine::HttpResponse)>;

    HttpCaller(engine::MainThreadQueue& queue, std::shared_ptr<engine::HttpClient> http, RetryPolicy policy,
               std::string service);
    ~HttpCaller();
    HttpCaller(const HttpCaller&) = delete;
    HttpCaller& operator=(const HttpCaller&) = delete;

    void Send(engine::HttpRequest request, Repeat repeat, Callback onDone);

    const RetryPolicy& Policy() const { return policy_; }

    // Whether a reply is one of the failures worth another attempt.
    static bool Transient(const engine::HttpResponse& response);
    // The wait a Retry-After header asks for (whole seconds), when it holds one.
    static std::optional<std::chrono::milliseconds> RetryAfter(const engine::HttpResponse& response);
    // The address without its query, fit for a log line.
    static std::string Loggable(const engine::HttpRequest& request);

private:
    struct Call;

    void Attempt(std::shared_ptr<Call> call);
    void Answered(std::shared_ptr<Call> call, engine::HttpResponse response);
    std::chrono::milliseconds Backoff(int failures);

    std::shared_ptr<engine::HttpClient> http_;
    const RetryPolicy policy_;
    const std::string service_;
    std::minstd_rand jitter_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DelayLine delays_;
};

}  // namespace platform::network
