/*
 * Keeps tasks sorted by due time and lets one thread sleep until the earliest is due, with the
 * mutex guarding the map and the stop flag. Each Expect in Post is matched by one PostExpected,
 * from Run or the destructor.
 */
#include "platform/faults/DelayLine.h"

namespace platform {

DelayLine::DelayLine(engine::MainThreadQueue& queue) : queue_(queue) {
    thread_ = std::thread([this] { Run(); });
}

DelayLine::~DelayLine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // No lock is needed once the thread has been joined.
    for (auto& [due, task] : waiting_) queue_.PostExpected(std::move(task));
}

void DelayLine::Post(Clock::time_point due, engine::MainThreadQueue::Task task) {
    queue_.Expect();
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace(due, std::move(task));
    }
    wake_.notify_all();
}

void DelayLine::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (waiting_.empty()) {
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            continue;
        }
        const auto first = waiting_.begin();
        if (Clock::now() < first->first) {
            wake_.wait_until(lock, first->first);
            continue;
        }
        engine::MainThreadQueue::Task task = std::move(first->second);
        waiting_.erase(first);
        // Released so that Post is not blocked meanwhile; the loop then looks up the first entry
        // afresh.
        lock.unlock();
        queue_.PostExpected(std::move(task));
        lock.lock();
    }
}

}  // namespace platform
