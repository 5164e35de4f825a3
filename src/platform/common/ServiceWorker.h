#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "platform/common/Outcome.h"

namespace platform {

// Runs the jobs of one embedded service off the main thread, in the order they were submitted, and
// posts each completion to the engine's main-thread queue: the game sees a reply one frame later at the
// earliest, on the main thread, exactly as it would see a network reply.
class ServiceWorker {
public:
    explicit ServiceWorker(engine::MainThreadQueue& queue);
    // Jobs still queued are run so that no accepted write is lost.
    ~ServiceWorker();
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // `job` runs on the worker thread; the matching callback runs on the main thread when the queue is
    // drained. Absent callbacks are skipped.
    template <class T>
    void Submit(std::function<Outcome<T>()> job, SuccessCallback<T> onSuccess, FailureCallback onFailure) {
        Enqueue([job = std::move(job), onSuccess = std::move(onSuccess),
                 onFailure = std::move(onFailure)]() mutable -> engine::MainThreadQueue::Task {
            return [outcome = RunGuarded(job), onSuccess = std::move(onSuccess),
                    onFailure = std::move(onFailure)] {
                if (outcome.Ok()) {
                    if (onSuccess) onSuccess(outcome.Value());
                } else if (onFailure) {
                    onFailure(outcome.Error());
                }
            };
        });
    }

private:
    // Does the work and returns the completion.
    using Job = std::function<engine::MainThreadQueue::Task()>;

    template <class T>
    static Outcome<T> RunGuarded(const std::function<Outcome<T>()>& job) {
        try {
            return job();
        } catch (const std::exception& error) {
            return ServiceError::Make(ErrorCode::Internal, error.what());
        }
    }

    void Enqueue(Job job);
    void Run();

    engine::MainThreadQueue& queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
