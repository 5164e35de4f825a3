#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include "engine/core/MainThreadQueue.h"
#include "platform/common/Outcome.h"
#include "platform/faults/DelayLine.h"
#include "platform/faults/FaultSettings.h"

namespace platform {

// The faults of one service, shared by the thin decorators that wrap each service interface: for every
// call it draws whether the service is reachable, whether its reply gets lost, and when the answer is
// due. Draws come from the seeded generator in call order, so a run with a seed fails the same calls.
//
// A call drawn unreachable never reaches the service and fails as Unavailable. A call whose reply is
// lost runs in the service, which commits its work, and the caller gets an Unavailable failure instead
// of the answer. With latency set, answers reach the caller through a DelayLine at `latency` after the
// call (or as soon as the service answered, when that is later); without it, and without a fault drawn,
// a call passes through untouched. Decorators hand their callbacks a weak reference: once the injector
// is gone, answers pass straight through.
class FaultInjector : public std::enable_shared_from_this<FaultInjector> {
public:
    using Clock = DelayLine::Clock;
    using Task = engine::MainThreadQueue::Task;

    static constexpr const char* kUnreachableMessage = "service unavailable (injected fault)";
    static constexpr const char* kLostReplyMessage =
        "service unavailable: the reply was lost (injected fault)";

    enum class Fate { Answer, Unreachable, LoseReply };
    struct Draw {
        Fate fate = Fate::Answer;
        Clock::time_point due;
    };

    static std::shared_ptr<FaultInjector> Make(engine::MainThreadQueue& queue, FaultSettings settings,
                                               std::string serviceName);

    // Safe from any thread.
    Draw Next();
    // The answer of a call that never reached the service: through the queue, at its due time.
    void Refuse(const Draw& draw, Task completion);
    // Runs `completion` (the caller's answer, on the thread the service answered on) at the call's due
    // time, or at once when there is no latency or the injector is gone.
    static void Relay(const std::weak_ptr<FaultInjector>& injector, const Draw& draw, Task completion);

    static ServiceError Unreachable();
    static ServiceError LostReply();

    // One call of an interface with success and failure callbacks: `start` makes the call on the wrapped
    // service with the callbacks it is given. `onLostSuccess` undoes what the client side of the service
    // kept from a successful reply that the caller is told was lost (a session, say).
    template <class T>
    void Call(const std::function<void(SuccessCallback<T>, FailureCallback)>& start,
              SuccessCallback<T> onSuccess, FailureCallback onFailure,
              std::function<void()> onLostSuccess = nullptr);

    // One call of an interface with a single callback whose result carries its own error: `failed`
    // makes the result of a call that failed with the given message. `onLost` sees what the service
    // answered to a call whose reply is then lost.
    template <class Result>
    void CallForResult(const std::function<void(std::function<void(const Result&)>)>& start,
                       std::function<void(const Result&)> onDone,
                       const std::function<Result(const char* message)>& failed,
                       std::function<void(const Result&)> onLost = nullptr);

private:
    FaultInjector(engine::MainThreadQueue& queue, FaultSettings settings, std::string serviceName);

    engine::MainThreadQueue& queue_;
    const FaultSettings settings_;
    const std::string serviceName_;
    std::mutex mutex_;
    std::mt19937_64 draws_;
    // Only with latency: the timer thread is not started for nothing.
    std::unique_ptr<DelayLine> delays_;
};

template <class T>
void FaultInjector::Call(const std::function<void(SuccessCallback<T>, FailureCallback)>& start,
                         SuccessCallback<T> onSuccess, FailureCallback onFailure,
                         std::function<void()> onLostSuccess) {
    const Draw draw = Next();
    const std::weak_ptr<FaultInjector> self = weak_from_this();
    if (draw.fate == Fate::Unreachable) {
        Refuse(draw, [onFailure = std::move(onFailure)] {
            if (onFailure) onFailure(Unreachable());
        });
        return;
    }
    if (draw.fate == Fate::LoseReply) {
        auto lost = [self, draw, onFailure] {
            Relay(self, draw, [onFailure] {
                if (onFailure) onFailure(LostReply());
            });
        };
        start(
            [self, lost, onLostSuccess = std::move(onLostSuccess)](const T&) {
                if (onLostSuccess && !self.expired()) onLostSuccess();
                lost();
            },
            [lost](const ServiceError&) { lost(); });
        return;
    }
    if (!delays_) {
        start(std::move(onSuccess), std::move(onFailure));
        return;
    }
    SuccessCallback<T> delayedSuccess;
    if (onSuccess) {
        delayedSuccess = [self, draw, onSuccess = std::move(onSuccess)](const T& value) {
            Relay(self, draw, [onSuccess, value] { onSuccess(value); });
        };
    }
    FailureCallback delayedFailure;
    if (onFailure) {
        delayedFailure = [self, draw, onFailure = std::move(onFailure)](const ServiceError& error) {
            Relay(self, draw, [onFailure, error] { onFailure(error); });
        };
    }
    start(std::move(delayedSuccess), std::move(delayedFailure));
}

template <class Result>
void FaultInjector::CallForResult(const std::function<void(std::function<void(const Result&)>)>& start,
                                  std::function<void(const Result&)> onDone,
                                  const std::function<Result(const char* message)>& failed,
                                  std::function<void(const Result&)> onLost) {
    const Draw draw = Next();
    const std::weak_ptr<FaultInjector> self = weak_from_this();
    if (draw.fate == Fate::Unreachable) {
        Refuse(draw, [onDone = std::move(onDone), result = failed(kUnreachableMessage)] {
            if (onDone) onDone(result);
        });
        return;
    }
    if (draw.fate == Fate::LoseReply) {
        start([self, draw, onDone = std::move(onDone), lostResult = failed(kLostReplyMessage),
               onLost = std::move(onLost)](const Result& answered) {
            if (onLost && !self.expired()) onLost(answered);
            Relay(self, draw, [onDone, lostResult] {
                if (onDone) onDone(lostResult);
            });
        });
        return;
    }
    if (!delays_ || !onDone) {
        start(std::move(onDone));
        return;
    }
    start([self, draw, onDone = std::move(onDone)](const Result& result) {
        Relay(self, draw, [onDone, result] { onDone(result); });
    });
}

}  // namespace platform
