#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "engine/core/MainThreadQueue.h"
#include "platform/common/Outcome.h"

namespace platform::testing {

// The answer of one asynchronous service call, captured by its callbacks on the main thread.
template <class T>
struct Answer {
    std::optional<T> value;
    std::optional<ServiceError> error;
    bool Done() const { return value.has_value() || error.has_value(); }
};

// Runs the queue's completions, as the frame loop does, until `done` holds or ten seconds pass.
inline void PumpUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        queue.WaitForWork(std::chrono::milliseconds(20));
        queue.Drain();
    }
}

// Makes one call through `start` (which receives the two callbacks) and pumps the queue until it answers.
template <class T>
Answer<T> Await(engine::MainThreadQueue& queue,
                const std::function<void(SuccessCallback<T>, FailureCallback)>& start) {
    Answer<T> answer;
    start([&answer](const T& value) { answer.value = value; },
          [&answer](const ServiceError& error) { answer.error = error; });
    PumpUntil(queue, [&answer] { return answer.Done(); });
    return answer;
}

// The same for a call that answers through one callback alone (the social provider's): the reply, or a
// default one after a failed expectation when none came.
template <class Result, class Start>
Result AwaitReply(engine::MainThreadQueue& queue, Start start) {
    std::optional<Result> reply;
    start([&reply](const Result& result) { reply = result; });
    PumpUntil(queue, [&reply] { return reply.has_value(); });
    EXPECT_TRUE(reply) << "no reply";
    return reply.value_or(Result{});
}

}  // namespace platform::testing
