#include "economy/StartUpSequence.h"

#include <gtest/gtest.h>

#include "EconomyJobs.h"

namespace economy::testing {
namespace {

class StartUpSequenceTest : public EconomyJobs {};

// The consent question may hold the game clock while the data is loading; a read that failed meanwhile
// must still be tried again, each time after a longer wait, and the count starts over once one goes
// through.
TEST_F(StartUpSequenceTest, AFailedReadIsTriedAgainOnTheRealClockWithALongerWaitEachTime) {
    engine_.time.timeScale = 0.0f;
    int tries = 0;
    auto again = [&tries] { ++tries; };

    startUp.RetryRead(StartUpSequence::Step::Store, Unavailable(), again);
    EXPECT_EQ(overlay.Problem(), "Cannot load the store. Trying again in 1 s...");
    RunFrames(50);
    EXPECT_EQ(tries, 0);
    RunFrames(20);
    EXPECT_EQ(tries, 1);

    startUp.RetryRead(StartUpSequence::Step::PlayerData, Unavailable(), again);
    EXPECT_EQ(overlay.Problem(), "Cannot load your player data. Trying again in 2 s...");
    RunFrames(110);
    EXPECT_EQ(tries, 1);
    RunFrames(20);
    EXPECT_EQ(tries, 2);

    startUp.ReadSucceeded();
    EXPECT_EQ(overlay.Problem(), "");
    startUp.RetryRead(StartUpSequence::Step::Store, Unavailable(), again);
    EXPECT_EQ(overlay.Problem(), "Cannot load the store. Trying again in 1 s...");
}

}  // namespace
}  // namespace economy::testing
