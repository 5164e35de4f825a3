/*
 * Checks that the fault injector fails, loses or delays calls as its settings ask. Calls go
 * through the injector to a small counting service that works on its own thread, and answers come
 * back when the main-thread queue is drained. The service's two counters show how far a call got,
 * whatever the caller was told. Settings are written in the order latency in milliseconds, share
 * of unreachable calls, share of lost replies, seed.
 */
#include "platform/faults/FaultInjector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/ServiceAwait.h"
#include "platform/common/ServiceWorker.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using testing::PumpUntil;

// A service of one operation: it answers `value` from its worker, and counts the calls that reached it
// and the answers it handed back on the main thread.
class CountingService {
public:
    explicit CountingService(engine::MainThreadQueue& queue) : worker_(queue) {}
    void Call(int value, SuccessCallback<int> onSuccess, FailureCallback onFailure) {
        // The first function runs on the worker and the second on the main thread, which is why
        // the two counters have different types.
        worker_.Submit<int>(
            [this, value]() -> Outcome<int> {
                ++reached;
                return value;
            },
            [this, onSuccess = std::move(onSuccess)](const int& result) {
                // Counted before the answer is passed on, so a test can see that the service has
                // finished while the injector still holds the answer back.
                ++answered;
                if (onSuccess) onSuccess(result);
            },
            std::move(onFailure));
    }
    std::atomic<int> reached = 0;
    int answered = 0;

private:
    // Declared last and so destroyed first, while the counters that its work touches still exist.
    ServiceWorker worker_;
};

class FaultInjectorTest : public ::testing::Test {
protected:
    // Makes `count` calls through an injector with `settings` and returns, call by call, the error
    // message each one failed with ("" for a success).
    std::vector<std::string> Outcomes(FaultSettings settings, int count) {
        auto faults = FaultInjector::Make(queue, settings, "test");
        // A call that gets no answer keeps this text, which matches neither a success nor an
        // injected message, so the counts in the tests would not add up.
        std::vector<std::string> outcomes(count, "unanswered");
        int answered = 0;
        for (int call = 0; call < count; ++call) {
            faults->Call<int>(
                [&](auto onSuccess, auto onFailure) { service.Call(call, onSuccess, onFailure); },
                [&, call](const int&) { outcomes[call] = "", ++answered; },
                [&, call](const ServiceError& error) {
                    outcomes[call] = error.ErrorMessage;
                    ++answered;
                });
        }
        PumpUntil(queue, [&] { return answered == count; });
        return outcomes;
    }

    engine::MainThreadQueue queue;
    CountingService service{queue};
};

TEST_F(FaultInjectorTest, AShareOfCallsFailsAndTheSeedRepeatsWhichOnes) {
    const auto first = Outcomes({0, 0.5, 0.0, 11}, 64);
    const auto failures = std::count(first.begin(), first.end(), FaultInjector::kUnreachableMessage);
    // Half of 64 is 32. The wide bounds accept 11 to 53 failures, so the test does not hang on one
    // exact random sequence.
    EXPECT_GT(failures, 10);
    EXPECT_LT(failures, 54);
    EXPECT_EQ(std::count(first.begin(), first.end(), ""), 64 - failures) << "every call answered";
    // Must be read before the runs below, since the service and its counter are shared by the
    // whole test and keep counting.
    EXPECT_EQ(service.reached, 64 - failures) << "an unreachable call never reaches the service";
    // A new injector with the same seed has to fail the same calls at the same positions, not
    // merely the same number of them.
    EXPECT_EQ(Outcomes({0, 0.5, 0.0, 11}, 64), first);
    EXPECT_NE(Outcomes({0, 0.5, 0.0, 12}, 64), first);
}

TEST_F(FaultInjectorTest, ALostReplyIsDoneByTheServiceButReportedAsAFailure) {
    const auto outcomes = Outcomes({0, 0.0, 1.0, 3}, 10);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), FaultInjector::kLostReplyMessage), 10);
    EXPECT_EQ(service.reached, 10);

    const auto mixed = Outcomes({0, 0.3, 0.3, 5}, 100);
    const auto lost = std::count(mixed.begin(), mixed.end(), FaultInjector::kLostReplyMessage);
    const auto unreachable = std::count(mixed.begin(), mixed.end(), FaultInjector::kUnreachableMessage);
    EXPECT_GT(lost, 10);
    EXPECT_GT(unreachable, 10);
    // The first 10 are the calls of the earlier run. Of the 100 mixed calls the unreachable ones
    // are missing, while those with a lost reply did reach the service.
    EXPECT_EQ(service.reached, 10 + 100 - unreachable);
}

TEST_F(FaultInjectorTest, WithoutFaultsAnAnswerLandsOnTheSameFrameAsWithoutTheInjector) {
    auto faults = FaultInjector::Make(queue, {0, 0.0, 0.0, 9}, "test");
    bool answered = false;
    faults->Call<int>([&](auto onSuccess, auto onFailure) { service.Call(1, onSuccess, onFailure); },
                      [&](const int&) { answered = true; }, nullptr);
    // One frame: wait for the expected work, drain once.
    ASSERT_TRUE(queue.WaitForExpected(std::chrono::seconds(10)));
    // A single drain is the point here: an injector that posted the answer once more would need a
    // second one and leave `answered` false.
    queue.Drain();
    EXPECT_TRUE(answered);
}

TEST_F(FaultInjectorTest, LatencyDelaysTheAnswerWithoutHoldingUpTheServiceOrTheMainThread) {
    auto faults = FaultInjector::Make(queue, {400, 0.0, 0.0, 0}, "test");
    bool answered = false;
    const auto start = Clock::now();
    faults->Call<int>([&](auto onSuccess, auto onFailure) { service.Call(1, onSuccess, onFailure); },
                      [&](const int&) { answered = true; }, nullptr);
    // Half the latency leaves room for a slow machine and still tells a call that waits from one
    // that returns.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200)) << "the call itself must not wait";

    // The service answers at once; its answer waits for its due time, counted as expected work, while
    // other work on the main thread goes on.
    PumpUntil(queue, [&] { return service.answered == 1; });
    bool otherWorkRan = false;
    queue.Post([&] { otherWorkRan = true; });
    // Draining twice shows that the answer is held until its due time and not just put off by one
    // drain.
    queue.Drain();
    queue.Drain();
    EXPECT_TRUE(otherWorkRan);
    EXPECT_FALSE(answered);
    // False means that the 50 ms ran out with the answer still outstanding.
    EXPECT_FALSE(queue.WaitForExpected(std::chrono::milliseconds(50))) << "a headless frame waits for it";

    ASSERT_TRUE(queue.WaitForExpected(std::chrono::seconds(10)));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_FALSE(answered) << "the answer runs when the queue is drained";
    queue.Drain();
    EXPECT_TRUE(answered);
}

TEST_F(FaultInjectorTest, AnUnreachableCallAnswersOnTheNextDrainAndAfterItsLatency) {
    // Zero latency shows that even an immediate failure goes through the queue; 300 shows that it
    // waits as long as a real answer would.
    for (const int latency : {0, 300}) {
        auto faults = FaultInjector::Make(queue, {latency, 1.0, 0.0, 0}, "test");
        std::optional<ServiceError> error;
        const auto start = Clock::now();
        faults->Call<int>([&](auto, auto) { ADD_FAILURE() << "the call reached the service"; }, nullptr,
                          [&](const ServiceError& failed) { error = failed; });
        EXPECT_FALSE(error) << "never inside the call";
        ASSERT_TRUE(queue.WaitForExpected(std::chrono::seconds(10)));
        queue.Drain();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, ErrorCode::Unavailable);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(latency));
    }
}

TEST_F(FaultInjectorTest, AnswersStillWaitingWhenTheInjectorGoesAreHandedOver) {
    std::vector<int> answers;
    {
        // Ten seconds is far longer than the 100 ms allowed below, so the answers can arrive in
        // time only because destroying the injector releases them.
        auto faults = FaultInjector::Make(queue, {10000, 0.0, 0.0, 0}, "test");
        for (int call = 0; call < 3; ++call) {
            faults->Call<int>(
                [&](auto onSuccess, auto onFailure) { service.Call(call, onSuccess, onFailure); },
                [&](const int& value) { answers.push_back(value); }, nullptr);
        }
        // Waits until the service's three answers are in the injector's hands; otherwise the scope
        // could end with calls still on the worker.
        PumpUntil(queue, [&] { return service.answered == 3; });
        EXPECT_TRUE(answers.empty());
    }
    EXPECT_TRUE(queue.WaitForExpected(std::chrono::milliseconds(100)));
    queue.Drain();
    EXPECT_EQ(answers, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace platform
