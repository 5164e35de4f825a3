#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "platform/ServiceAwait.h"
#include "platform/common/ServiceWorker.h"

namespace platform {
namespace {

using testing::Await;
using testing::PumpUntil;

TEST(ServiceWorkerTest, JobRunsOffTheMainThreadAndItsCompletionOnlyWhenTheQueueIsDrained) {
    engine::MainThreadQueue queue;
    ServiceWorker worker(queue, FaultSettings{}, "test");
    std::atomic<std::thread::id> jobThread;
    std::thread::id callbackThread;
    int answered = 0;
    worker.Submit<int>(
        [&]() -> Outcome<int> {
            jobThread = std::this_thread::get_id();
            return 42;
        },
        [&](const int& value) {
            callbackThread = std::this_thread::get_id();
            answered = value;
        },
        nullptr);
    ASSERT_TRUE(queue.WaitForWork(std::chrono::seconds(10)));
    EXPECT_EQ(answered, 0) << "the completion must wait for the frame loop to drain the queue";
    queue.Drain();
    EXPECT_EQ(answered, 42);
    EXPECT_NE(jobThread.load(), std::this_thread::get_id());
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST(ServiceWorkerTest, EveryCallFailsLikeANetworkFailureWhenTheShareIsOne) {
    engine::MainThreadQueue queue;
    ServiceWorker worker(queue, FaultSettings{0, 1.0, 3}, "test");
    std::atomic<int> jobsRun = 0;
    for (int call = 0; call < 20; ++call) {
        auto answer = Await<int>(queue, [&](auto onSuccess, auto onFailure) {
            worker.Submit<int>(
                [&]() -> Outcome<int> {
                    ++jobsRun;
                    return 1;
                },
                onSuccess, onFailure);
        });
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->code, ErrorCode::Unavailable);
        EXPECT_EQ(answer.error->ErrorMessage, "service unavailable (injected fault)");
    }
    EXPECT_EQ(jobsRun, 0) << "an injected failure must never reach the service";
}

std::vector<bool> FailurePattern(std::uint64_t seed) {
    engine::MainThreadQueue queue;
    std::vector<bool> failed;
    {
        ServiceWorker worker(queue, FaultSettings{0, 0.5, seed}, "test");
        for (int call = 0; call < 64; ++call) {
            worker.Submit<int>([] { return Outcome<int>(1); }, [&](const int&) { failed.push_back(false); },
                               [&](const ServiceError&) { failed.push_back(true); });
        }
        PumpUntil(queue, [&] { return failed.size() == 64; });
    }
    return failed;
}

TEST(ServiceWorkerTest, AShareOfCallsFailsAndTheSeedRepeatsWhichOnes) {
    const auto first = FailurePattern(11);
    ASSERT_EQ(first.size(), 64u);
    const auto failures = std::count(first.begin(), first.end(), true);
    EXPECT_GT(failures, 10);
    EXPECT_LT(failures, 54);
    EXPECT_EQ(FailurePattern(11), first);
    EXPECT_NE(FailurePattern(12), first);
}

TEST(ServiceWorkerTest, LatencyHoldsTheReplyBack) {
    engine::MainThreadQueue queue;
    ServiceWorker worker(queue, FaultSettings{300, 0.0, 0}, "test");
    bool answered = false;
    worker.Submit<int>([] { return Outcome<int>(1); }, [&](const int&) { answered = true; }, nullptr);
    EXPECT_FALSE(queue.WaitForWork(std::chrono::milliseconds(100)));
    PumpUntil(queue, [&] { return answered; });
    EXPECT_TRUE(answered);
}

TEST(ServiceWorkerTest, AThrowingJobBecomesAFailure) {
    engine::MainThreadQueue queue;
    ServiceWorker worker(queue, FaultSettings{}, "test");
    auto answer = Await<int>(queue, [&](auto onSuccess, auto onFailure) {
        worker.Submit<int>([]() -> Outcome<int> { throw std::runtime_error("disk on fire"); }, onSuccess,
                           onFailure);
    });
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::Internal);
    EXPECT_EQ(answer.error->ErrorMessage, "disk on fire");
}

TEST(ServiceWorkerTest, JobsStillQueuedRunBeforeTheWorkerGoes) {
    engine::MainThreadQueue queue;
    std::atomic<int> jobsRun = 0;
    {
        ServiceWorker worker(queue, FaultSettings{10000, 0.0, 0}, "test");
        for (int call = 0; call < 5; ++call) {
            worker.Submit<int>(
                [&]() -> Outcome<int> {
                    ++jobsRun;
                    return 1;
                },
                nullptr, nullptr);
        }
    }
    EXPECT_EQ(jobsRun, 5);
    EXPECT_EQ(queue.Drain(), 5u);
}

TEST(FaultSettingsTest, ReadsItsKeysAndKeepsDefaultsForBadValues) {
    const auto good = FaultSettings::FromJson(
        nlohmann::json{{"latencyMs", 250}, {"failureShare", 0.25}, {"seed", 9}}, "test");
    EXPECT_EQ(good.latencyMs, 250);
    EXPECT_DOUBLE_EQ(good.failureShare, 0.25);
    EXPECT_EQ(good.seed, 9u);
    const auto bad = FaultSettings::FromJson(
        nlohmann::json{{"latencyMs", -5}, {"failureShare", 2.0}, {"seed", "x"}}, "test");
    EXPECT_EQ(bad.latencyMs, 0);
    EXPECT_DOUBLE_EQ(bad.failureShare, 0.0);
    EXPECT_EQ(bad.seed, 0u);
}

}  // namespace
}  // namespace platform
