/*
 * Decides the fate of each service call and passes its answer on, late or replaced by a failure. A
 * call starts with Next, which fixes fate and due time in one Draw. That Draw then travels with
 * the answer into Refuse or Relay, so latency counts from the call and not from the reply. The
 * mutex guards only the random generator.
 */
#include "platform/faults/FaultInjector.h"

#include "engine/core/Log.h"

namespace platform {

std::shared_ptr<FaultInjector> FaultInjector::Make(engine::MainThreadQueue& queue, FaultSettings settings,
                                                   std::string serviceName) {
    // The private constructor rules out std::make_shared. Shared ownership is required because
    // Call and CallForResult rely on weak_from_this.
    return std::shared_ptr<FaultInjector>(new FaultInjector(queue, settings, std::move(serviceName)));
}

FaultInjector::FaultInjector(engine::MainThreadQueue& queue, FaultSettings settings, std::string serviceName)
    : queue_(queue), settings_(settings), serviceName_(std::move(serviceName)), draws_(settings.seed) {
    if (settings_.latencyMs > 0) delays_ = std::make_unique<DelayLine>(queue_);
}

FaultInjector::Draw FaultInjector::Next() {
    Draw draw;
    draw.due = Clock::now() + std::chrono::milliseconds(settings_.latencyMs);
    if (settings_.failureShare <= 0.0 && settings_.lostReplyShare <= 0.0) return draw;
    double roll = 0.0;
    {
        std::lock_guard lock(mutex_);
        roll = std::uniform_real_distribution<double>(0.0, 1.0)(draws_);
    }
    // One roll in [0, 1) settles both faults: with shares 0.25 and 0.1, a roll of 0.2 is
    // unreachable, 0.3 loses the reply and 0.5 is answered.
    if (roll < settings_.failureShare) {
        draw.fate = Fate::Unreachable;
        engine::LogInfo(serviceName_ + ": injected a failure");
    } else if (roll < settings_.failureShare + settings_.lostReplyShare) {
        draw.fate = Fate::LoseReply;
        engine::LogInfo(serviceName_ + ": the reply of this call will be lost");
    }
    return draw;
}

void FaultInjector::Refuse(const Draw& draw, Task completion) {
    if (delays_) {
        delays_->Post(draw.due, std::move(completion));
        return;
    }
    queue_.Expect();
    queue_.PostExpected(std::move(completion));
}

void FaultInjector::Relay(const std::weak_ptr<FaultInjector>& injector, const Draw& draw, Task completion) {
    // Holding the lock keeps the injector, and with it the DelayLine, alive until Post has
    // returned.
    const std::shared_ptr<FaultInjector> alive = injector.lock();
    if (alive && alive->delays_) {
        alive->delays_->Post(draw.due, std::move(completion));
        return;
    }
    completion();
}

ServiceError FaultInjector::Unreachable() {
    return ServiceError::Make(ErrorCode::Unavailable, kUnreachableMessage);
}

ServiceError FaultInjector::LostReply() {
    return ServiceError::Make(ErrorCode::Unavailable, kLostReplyMessage);
}

}  // namespace platform
