#include "engine/core/FramePacer.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

// Only lower bounds are checked: a busy machine may wake the pacer late, never early.
TEST(FramePacerTest, FramesWaitForTheirDeadlinesAndDoNotRushAfterAStall) {
    const Clock::time_point start = Clock::now();
    FramePacer pacer;
    pacer.BeginFrame();
    for (int i = 0; i < 3; ++i) {
        // However short the frame, the next one waits for its deadline.
        std::this_thread::sleep_for(milliseconds(4));
        pacer.WaitForNextFrame(100);
        pacer.BeginFrame();
    }
    EXPECT_GE(Clock::now() - start, milliseconds(30));

    // A stall of many frames is not made up for by frames in a row without a wait.
    std::this_thread::sleep_for(milliseconds(100));
    const Clock::time_point afterStall = Clock::now();
    pacer.WaitForNextFrame(100);
    pacer.BeginFrame();
    pacer.WaitForNextFrame(100);
    EXPECT_GE(Clock::now() - afterStall, milliseconds(10));
}

TEST(FramePacerTest, NoRateAskedForMeansNoWaitAndTheFirstFrameCountsFromTheStart) {
    FramePacer pacer;
    std::this_thread::sleep_for(milliseconds(5));
    EXPECT_GE(pacer.BeginFrame(), 0.005f);
    const Clock::time_point before = Clock::now();
    pacer.WaitForNextFrame(0);
    pacer.WaitForNextFrame(-1);
    EXPECT_LT(Clock::now() - before, milliseconds(50));
}

}  // namespace
}  // namespace engine
