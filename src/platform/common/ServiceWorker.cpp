#include "platform/common/ServiceWorker.h"

#include "engine/core/Log.h"

namespace platform {

ServiceWorker::ServiceWorker(engine::MainThreadQueue& queue, FaultSettings faults, std::string serviceName)
    : queue_(queue), faults_(faults), serviceName_(std::move(serviceName)), faultDraws_(faults.seed) {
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
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(faults_.latencyMs);
    queue_.Expect();
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(Pending{due, std::move(job)});
    }
    wake_.notify_all();
}

void ServiceWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) return;
        // Latency counts from submission, so calls sent together answer together, as parallel
        // requests over a network would.
        if (!stopping_) {
            const auto due = pending_.front().due;
            wake_.wait_until(lock, due, [this] { return stopping_; });
        }
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        engine::MainThreadQueue::Task completion = next.job(DrawFault());
        queue_.PostExpected(std::move(completion));
        lock.lock();
    }
}

std::optional<ServiceError> ServiceWorker::DrawFault() {
    if (faults_.failureShare <= 0.0) return std::nullopt;
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    if (draw(faultDraws_) >= faults_.failureShare) return std::nullopt;
    engine::LogInfo(serviceName_ + ": injected a failure");
    return ServiceError::Make(ErrorCode::Unavailable, kInjectedFaultMessage);
}

}  // namespace platform
