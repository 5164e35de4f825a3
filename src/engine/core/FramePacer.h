#pragma once

#include <chrono>

namespace engine {

// Keeps a windowed game on a steady frame rate. Frames start on a schedule of deadlines one frame apart,
// so a frame that starts a little late does not push every later frame back. The wait sleeps until
// shortly before the deadline and yields the rest: a sleep may wake a millisecond or more late, and a
// late wake is a late frame. After a frame that overran by more than a whole frame the schedule starts
// afresh, so the game does not rush through frames to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The first frame is counted from here.
    FramePacer() : frameStart_(Clock::now()), deadline_(frameStart_) {}

    // Seconds since the previous frame began; this frame begins now.
    float BeginFrame();
    // Waits until the next frame is due at `framesPerSecond`; returns at once when that is 0 or less.
    void WaitForNextFrame(int framesPerSecond);

private:
    Clock::time_point frameStart_;
    Clock::time_point deadline_;
};

}  // namespace engine
