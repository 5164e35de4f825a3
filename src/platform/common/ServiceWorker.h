#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "platform/common/FaultSettings.h"
#include "platform/common/Outcome.h"

namespace platform {

// Runs the jobs of one embedded service off the main thread, in the order they were submitted, and
// posts each completion to the engine's main-thread queue: the game sees a reply one frame later at the
// earliest, on the main thread, exactly as it would see a network reply. The fault settings apply
// here, so every embedded service fails and lags the same way: a failed call never reaches the service.
class ServiceWorker {
public:
    ServiceWorker(engine::MainThreadQueue& queue, FaultSettings faults, std::string serviceName);
    // Jobs still queued are run (without their latency) so that no accepted write is lost.
    ~ServiceWorker();
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // `job` runs on the worker thread; the matching callback runs on the main thread when the queue is
    // drained. Absent callbacks are skipped.
    template <class T>
    void Submit(std::function<Outcome<T>()> job, SuccessCallback<T> onSuccess, FailureCallback onFailure) {
        Enqueue([job = std::move(job), onSuccess = std::move(onSuccess),
                 onFailure = std::move(onFailure)](std::optional<ServiceError> injected) mutable {
            auto outcome = injected ? Outcome<T>(std::move(*injected)) : RunGuarded(job);
            return engine::MainThreadQueue::Task([outcome = std::move(outcome),
                                                  onSuccess = std::move(onSuccess),
                                                  onFailure = std::move(onFailure)] {
                if (outcome.Ok()) {
                    if (onSuccess) onSuccess(outcome.Value());
                } else if (onFailure) {
                    onFailure(outcome.Error());
                }
            });
        });
    }

    static constexpr const char* kInjectedFaultMessage = "service unavailable (injected fault)";

private:
    // Given the injected failure (if this call drew one), does the work and returns the completion.
    using Job = std::function<engine::MainThreadQueue::Task(std::optional<ServiceError>)>;
    struct Pending {
        std::chrono::steady_clock::time_point due;
        Job job;
    };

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
    std::optional<ServiceError> DrawFault();

    engine::MainThreadQueue& queue_;
    const FaultSettings faults_;
    const std::string serviceName_;
    std::mt19937_64 faultDraws_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
