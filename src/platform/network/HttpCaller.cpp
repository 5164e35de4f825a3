/*
 * Carries each request through its attempts by means of one shared Call record, which holds the
 * request, the attempt count and the time of the first send. Send creates it, Attempt hands a copy
 * of the request to the client, and Answered either gives the reply to the caller or parks the
 * record in the delay line, which leads back to Attempt. Callbacks hold a weak reference to alive_
 * and test it before they touch the object.
 */
#include "platform/network/HttpCaller.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/core/Log.h"

namespace platform::network {

struct HttpCaller::Call {
    engine::HttpRequest request;
    Repeat repeat;
    Callback onDone;
    DelayLine::Clock::time_point started;
    int attempts = 0;
};

HttpCaller::HttpCaller(engine::MainThreadQueue& queue, std::shared_ptr<engine::HttpClient> http,
                       RetryPolicy policy, std::string service)
    : http_(std::move(http)),
      policy_(policy),
      service_(std::move(service)),
      jitter_(std::random_device{}()),
      delays_(queue) {}

HttpCaller::~HttpCaller() = default;

bool HttpCaller::Transient(const engine::HttpResponse& response) {
    if (!response.Arrived()) return true;
    return response.status == 408 || response.status == 429 ||
           (response.status >= 500 && response.status <= 599);
}

std::optional<std::chrono::milliseconds> HttpCaller::RetryAfter(const engine::HttpResponse& response) {
    const std::string text = response.Header("Retry-After");
    long long seconds = 0;
    // Parsing has to consume the whole text: "120" is accepted, while "120 s" stops early and is
    // refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // An HTTP date instead of seconds, or nonsense: the usual back-off applies.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
        seconds > 86400)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

std::string HttpCaller::Loggable(const engine::HttpRequest& request) {
    std::string address = request.url.substr(0, request.url.find('?'));
    return request.method + " " + address;
}

// The base wait doubles with each failure, and the draw falls between half of it and all of it, so
// that clients failing together do not return together. With a first wait of 500 ms, the third
// failure gives two doublings, a full wait of 2000 ms and a draw from 1000 to 2000 ms.
std::chrono::milliseconds HttpCaller::Backoff(int failures) {
    const int doublings = std::clamp(failures - 1, 0, 16);
    const auto full = policy_.firstBackoff * (1LL << doublings);
    const auto half = full / 2;
    std::uniform_int_distribution<long long> draw(half.count(), std::max(half.count(), full.count()));
    return std::chrono::milliseconds(draw(jitter_));
}

void HttpCaller::Send(engine::HttpRequest request, Repeat repeat, Callback onDone) {
    auto call = std::make_shared<Call>();
    // The policy's timeout replaces whatever the request came with.
    request.timeout = policy_.timeout;
    call->request = std::move(request);
    call->repeat = repeat;
    call->onDone = std::move(onDone);
    call->started = DelayLine::Clock::now();
    Attempt(std::move(call));
}

void HttpCaller::Attempt(std::shared_ptr<Call> call) {
    ++call->attempts;
    // The client consumes a copy, so the record still has the full request for a later attempt.
    engine::HttpRequest request = call->request;
    http_->Send(std::move(request), [this, alive = std::weak_ptr<bool>(alive_),
                                     call = std::move(call)](engine::HttpResponse response) mutable {
        if (alive.expired()) return;
        Answered(std::move(call), std::move(response));
    });
}

void HttpCaller::Answered(std::shared_ptr<Call> call, engine::HttpResponse response) {
    const auto finish = [&call, &response] {
        if (call->onDone) call->onDone(std::move(response));
    };
    // The count already includes the attempt just answered, so a maximum of 3 means three sends in
    // total.
    if (!Transient(response) || call->repeat == Repeat::Never || call->attempts >= policy_.maxAttempts) {
        finish();
        return;
    }
    const auto asked = RetryAfter(response);
    const auto wait = asked ? *asked : Backoff(call->attempts);
    const auto due = DelayLine::Clock::now() + wait;
    // The budget runs from the first send. With a budget of 10 s, 8 s gone and a wait of 5 s, the
    // caller gets the failed reply now instead of after a pointless wait.
    if (due > call->started + policy_.budget) {
        finish();
        return;
    }
    const std::string what = response.Arrived() ? "answered " + std::to_string(response.status)
                                                : "got no reply (" + response.error + ")";
    engine::LogWarning(service_ + ": " + Loggable(call->request) + " " + what + "; trying again in " +
                       std::to_string(wait.count()) + " ms");
    delays_.Post(due, [this, alive = std::weak_ptr<bool>(alive_), call = std::move(call)]() mutable {
        if (alive.expired()) return;
        Attempt(std::move(call));
    });
}

}  // namespace platform::network
