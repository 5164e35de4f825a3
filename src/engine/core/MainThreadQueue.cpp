/*
 * Passes tasks between threads through one locked queue, with atomic counters beside it that let
 * the main thread skip the lock when idle. Each change to the queue is followed by a notification,
 * which wakes both kinds of wait.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void MainThreadQueue::Post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        queued_.store(tasks_.size());
    }
    arrived_.notify_all();
}

void MainThreadQueue::Expect() {
    std::lock_guard lock(mutex_);
    ++expected_;
}

void MainThreadQueue::PostExpected(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // Queued before it stops being expected, so whoever sees nothing expected also sees the task.
        queued_.store(tasks_.size());
        // The counter is unsigned, so a completion nobody announced must not take it below zero.
        if (expected_.load() > 0) --expected_;
    }
    arrived_.notify_all();
}

bool MainThreadQueue::WaitForExpected(std::chrono::milliseconds timeout) {
    if (expected_.load() == 0) return true;
    std::unique_lock lock(mutex_);
    // False means the timeout passed with work still outstanding.
    return arrived_.wait_for(lock, timeout, [this] { return expected_.load() == 0; });
}

std::size_t MainThreadQueue::Drain() {
    if (queued_.load() == 0) return 0;
    std::deque<Task> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole batch lets tasks run without the lock, so a task may itself call Post.
        batch.swap(tasks_);
        queued_.store(0);
    }
    // One failing completion must not cost the others their replies.
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& error) {
            LogError(std::string("a completion failed: ") + error.what());
        }
    }
    // Tasks that threw are counted as well.
    return batch.size();
}

bool MainThreadQueue::WaitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [this] { return !tasks_.empty(); });
}

}  // namespace engine
