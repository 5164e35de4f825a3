/*
 * Times frame starts and holds the loop to a schedule of deadlines. Measuring and waiting share no
 * state beyond the starting moment, so the time a frame reports never shifts a deadline.
 */
#include "engine/core/FramePacer.h"

#include <thread>

namespace engine {

namespace {

// How long before the deadline the sleep ends and the yielding begins.
constexpr auto kWakeMargin = std::chrono::milliseconds(1);

}  // namespace

float FramePacer::BeginFrame() {
    const Clock::time_point now = Clock::now();
    const float seconds = std::chrono::duration<float>(now - frameStart_).count();
    frameStart_ = now;
    return seconds;
}

void FramePacer::WaitForNextFrame(int framesPerSecond) {
    if (framesPerSecond <= 0) return;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
    deadline_ += period;
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) {
        // At 50 frames per second, 5 ms late keeps the schedule and 30 ms late restarts it from
        // now.
        if (now - deadline_ > period) deadline_ = now;
        return;
    }
    if (deadline_ - now > kWakeMargin) std::this_thread::sleep_until(deadline_ - kWakeMargin);
    while (Clock::now() < deadline_) std::this_thread::yield();
}

}  // namespace engine
