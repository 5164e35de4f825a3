#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/MainThreadQueue.h"

namespace platform::testing {

// Watches the answers to one call: how many came, and whether each came on the main thread (the
// thread that made the probe) after the call had returned. Mark the return with Returned() right after
// the call; have every callback of the call run Answered().
class CallProbe {
public:
    void Returned() { returned_ = true; }
    void Answered() {
        ++answers_;
        if (!returned_) early_ = true;
        if (std::this_thread::get_id() != mainThread_) offThread_ = true;
    }
    int Answers() const { return answers_; }

    // Exactly one answer, never inside the call, always on the main thread.
    void ExpectOneLateAnswer(const std::string& call) const {
        EXPECT_EQ(answers_, 1) << call;
        EXPECT_FALSE(early_) << call << " answered before it returned";
        EXPECT_FALSE(offThread_) << call << " answered off the main thread";
    }

private:
    std::thread::id mainThread_ = std::this_thread::get_id();
    bool returned_ = false;
    bool early_ = false;
    bool offThread_ = false;
    int answers_ = 0;
};

// Runs the queue's completions until no work handed to another thread is outstanding and the queue has
// stayed empty for a while (at most ten seconds in all), so an answer that was going to come has come,
// and a second one would have too.
inline void Settle(engine::MainThreadQueue& queue) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        queue.WaitForExpected(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        if (!queue.WaitForWork(std::chrono::milliseconds(100))) return;
        queue.Drain();
    }
}

}  // namespace platform::testing
