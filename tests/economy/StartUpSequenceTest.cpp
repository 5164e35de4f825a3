#include "economy/StartUpSequence.h"

#include <gtest/gtest.h>

#include "EconomyJobs.h"
#include "economy/RetryPolicy.h"
#include "engine/LogCapture.h"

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

// A headless run has nobody to wait for: a read that keeps failing used to be tried every 15 s for good
// (the autoplay bot never finished). Now the eighth failure in a row, a minute of waiting on, ends the
// run with status 1 and says why, once.
TEST_F(StartUpSequenceTest, AHeadlessRunGivesUpAReadThatKeepsFailing) {
    engine::testing::LogCapture log;
    int tries = 0;
    std::function<void()> readAgain = [&] {
        ++tries;
        startUp.RetryRead(StartUpSequence::Step::PlayerData, Unavailable(), readAgain);
    };
    startUp.RetryRead(StartUpSequence::Step::PlayerData, Unavailable(), readAgain);
    ASSERT_TRUE(RunUntil([this] { return engine_.QuitRequested(); }, 60 * 70));
    EXPECT_EQ(tries, RetryPolicy::kHeadlessAttempts - 1);
    EXPECT_EQ(engine_.ExitStatus(), RetryPolicy::kGaveUpStatus);
    EXPECT_EQ(overlay.Problem(), "Cannot load your player data. Not trying again.");
    EXPECT_EQ(log.CountContaining("Giving up (8 failures in a row): service down"), 1);
    EXPECT_EQ(log.CountContaining("service down"), 2) << "the failure once, then the giving up";
}

// A store that cannot be opened will not open by waiting: no retry, the run ends at once.
TEST_F(StartUpSequenceTest, AReadFromAStoreThatCannotOpenIsNotTriedAgain) {
    int tries = 0;
    startUp.RetryRead(
        StartUpSequence::Step::Store,
        platform::ServiceError::Make(platform::ErrorCode::StoreUnusable, "documents.sqlite: gone"),
        [&tries] { ++tries; });
    EXPECT_TRUE(engine_.QuitRequested());
    EXPECT_EQ(engine_.ExitStatus(), RetryPolicy::kGaveUpStatus);
    EXPECT_EQ(overlay.Problem(), "Cannot load the store. Not trying again.");
    RunFrames(120);
    EXPECT_EQ(tries, 0);
}

}  // namespace
}  // namespace economy::testing
