#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

// Hands work from any thread to the main thread. Worker threads (service replies, downloads, video
// decoding) Post() completions; the frame loop Drain()s them once per frame before input, so every
// reply touches game state on the main thread only, one frame after it arrived, like a network reply.
class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Safe from any thread.
    void Post(Task task);

    // Work handed to another thread whose completion will come back through this queue: Expect() when
    // it starts, PostExpected() with its completion. Headless runs wait for outstanding work before each
    // frame (WaitForExpected), so a reply always lands on the frame after its request and a seeded run
    // repeats exactly, however busy the machine is.
    void Expect();
    void PostExpected(Task task);
    // Main thread: blocks until no expected work is outstanding or the timeout passes.
    bool WaitForExpected(std::chrono::milliseconds timeout);

    // Main thread: runs every task posted so far (tasks posted while draining wait for the next call).
    // Returns how many ran.
    std::size_t Drain();

    // Main thread: blocks until at least one task is queued or the timeout passes. Tests use it to
    // wait for a worker's reply without spinning.
    bool WaitForWork(std::chrono::milliseconds timeout);

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Task> tasks_;
    // Written under the lock, read without it: a frame with nothing queued and nothing outstanding
    // passes both calls without locking, waiting or allocating.
    std::atomic<std::size_t> queued_{0};
    std::atomic<std::size_t> expected_{0};
};

}  // namespace engine
