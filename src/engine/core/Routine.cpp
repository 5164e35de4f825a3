/*
 * Owns a coroutine frame, so exactly one Routine destroys it, and advances it one wait at a time.
 */
#include "engine/core/Routine.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::Step(const Time& time) {
    if (Done()) return false;
    auto& promise = handle_.promise();
    if (promise.wait && !promise.wait(time)) return true;
    // Both are set before resuming: the body's next co_await reads the clock and stores a new
    // wait.
    promise.wait = nullptr;
    promise.clock = &time;
    handle_.resume();
    if (promise.error) std::rethrow_exception(std::exchange(promise.error, {}));
    return !handle_.done();
}

}  // namespace engine
