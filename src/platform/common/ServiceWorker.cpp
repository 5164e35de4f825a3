/*
 * Runs queued jobs one at a time on a single thread and posts what each returns to the main-thread
 * queue.
 */
#include "platform/common/ServiceWorker.h"

namespace platform {

ServiceWorker::ServiceWorker(engine::MainThreadQueue& queue) : queue_(queue) {
    thread_ = std::thread([this] { Run(); });
}

ServiceWorker::~ServiceWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ServiceWorker::Enqueue(Job job) {
    // Announced before the job becomes visible to the worker, so its PostExpected cannot come
    // first.
    queue_.Expect();
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void ServiceWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        // Waking with nothing pending means stopping_ is set; testing the queue instead of the
        // flag drains the remaining jobs first.
        if (pending_.empty()) return;
        Job next = std::move(pending_.front());
        pending_.pop_front();
        // Unlocked while the job runs, so Enqueue does not wait for slow work.
        lock.unlock();
        queue_.PostExpected(next());
        lock.lock();
    }
}

}  // namespace platform
