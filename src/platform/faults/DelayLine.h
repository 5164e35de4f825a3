#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/MainThreadQueue.h"

namespace platform {

// Hands tasks to the main-thread queue at their due times from a timer thread of its own, so a delayed
// answer holds up neither the main thread nor the service that produced it. A task counts as expected
// work of the queue from the moment it is handed in: a headless frame waits for it, and a seeded run
// repeats however busy the machine is. Tasks due at the same time keep their order. Tasks still waiting
// when the line is destroyed are handed over at once, so no answer is lost.
class DelayLine {
public:
    using Clock = std::chrono::steady_clock;

    explicit DelayLine(engine::MainThreadQueue& queue);
    ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Safe from any thread.
    void Post(Clock::time_point due, engine::MainThreadQueue::Task task);

private:
    void Run();

    engine::MainThreadQueue& queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<Clock::time_point, engine::MainThreadQueue::Task> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
