#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/common/Outcome.h"

namespace platform::network {

// A network call is expected work of the main-thread queue from the moment it is made until its answer
// is handed over, however many requests, waits and retries lie between: a headless frame waits for it
// and a seeded run repeats, as with the embedded services. The answer goes through the queue (never
// inside the call), once.
class ExpectedWork {
public:
    explicit ExpectedWork(engine::MainThreadQueue& queue) : queue_(queue) { queue_.Expect(); }
    // An answer never given still settles the queue's count.
    ~ExpectedWork() {
        Finish([] {});
    }
    ExpectedWork(const ExpectedWork&) = delete;
    ExpectedWork& operator=(const ExpectedWork&) = delete;

    void Finish(engine::MainThreadQueue::Task answer) {
        if (done_.exchange(true)) return;
        queue_.PostExpected(std::move(answer));
    }

private:
    engine::MainThreadQueue& queue_;
    std::atomic<bool> done_{false};
};

template <class T>
struct ExpectedCallbacks {
    SuccessCallback<T> onSuccess;
    FailureCallback onFailure;
};

// The calls of one client still waiting for their answers. When the client closes, each is settled at
// once (its answer will never come), so a headless frame does not wait for a reply nobody will take.
class ExpectedAnswers {
public:
    explicit ExpectedAnswers(engine::MainThreadQueue& queue) : queue_(queue) {}
    ~ExpectedAnswers() {
        for (const auto& pending : pending_)
            if (auto work = pending.lock()) work->Finish([] {});
    }
    ExpectedAnswers(const ExpectedAnswers&) = delete;
    ExpectedAnswers& operator=(const ExpectedAnswers&) = delete;

    // The caller's callbacks, wrapped so that the call counts as expected work until one of them runs.
    template <class T>
    ExpectedCallbacks<T> Wrap(SuccessCallback<T> onSuccess, FailureCallback onFailure) {
        auto work = Track();
        return {[work, onSuccess = std::move(onSuccess)](const T& value) {
                    work->Finish([onSuccess, value] {
                        if (onSuccess) onSuccess(value);
                    });
                },
                [work, onFailure = std::move(onFailure)](const ServiceError& error) {
                    work->Finish([onFailure, error] {
                        if (onFailure) onFailure(error);
                    });
                }};
    }
    // The same, in place.
    template <class T>
    void Expect(SuccessCallback<T>& onSuccess, FailureCallback& onFailure) {
        auto wrapped = Wrap<T>(std::move(onSuccess), std::move(onFailure));
        onSuccess = std::move(wrapped.onSuccess);
        onFailure = std::move(wrapped.onFailure);
    }
    // The same for a call answered through one callback.
    template <class Result>
    std::function<void(const Result&)> WrapReply(std::function<void(const Result&)> callback) {
        auto work = Track();
        return [work, callback = std::move(callback)](const Result& result) {
            work->Finish([callback, result] {
                if (callback) callback(result);
            });
        };
    }

private:
    std::shared_ptr<ExpectedWork> Track() {
        auto work = std::make_shared<ExpectedWork>(queue_);
        if (pending_.size() >= 2 * kept_ + 16) {
            std::erase_if(pending_,
                          [](const std::weak_ptr<ExpectedWork>& pending) { return pending.expired(); });
            kept_ = pending_.size();
        }
        pending_.push_back(work);
        return work;
    }

    engine::MainThreadQueue& queue_;
    std::vector<std::weak_ptr<ExpectedWork>> pending_;
    std::size_t kept_ = 0;
};

}  // namespace platform::network
