/*
 * Checks how ServiceWorker splits work between threads: the job runs on another thread, and its
 * completion waits in the MainThreadQueue until the owner drains it. Also covered are a job that
 * throws and jobs still waiting when the worker is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ServiceAwait.h"
#include "platform/common/ServiceWorker.h"

namespace platform {
namespace {

using testing::Await;

TEST(ServiceWorkerTest, JobRunsOffTheMainThreadAndItsCompletionOnlyWhenTheQueueIsDrained) {
    engine::MainThreadQueue queue;
    ServiceWorker worker(queue);
    // Atomic because the job writes it on the worker's thread; the two variables below are touched
    // only by the completion, on the draining thread.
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
    // Waiting does not run anything: it shows that the completion has been queued, so the zero
    // checked next is not just a job that has yet to finish.
    ASSERT_TRUE(queue.WaitForWork(std::chrono::seconds(10)));
    EXPECT_EQ(answered, 0) << "the completion must wait for the frame loop to drain the queue";
    queue.Drain();
    EXPECT_EQ(answered, 42);
    EXPECT_NE(jobThread.load(), std::this_thread::get_id());
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST(ServiceWorkerTest, AThrowingJobBecomesAFailure) {
    engine::MainThreadQueue queue;
    ServiceWorker worker(queue);
    auto answer = Await<int>(queue, [&](auto onSuccess, auto onFailure) {
        // The exception must not escape the worker's thread; its text comes back as the error's
        // message.
        worker.Submit<int>([]() -> Outcome<int> { throw std::runtime_error("disk on fire"); }, onSuccess,
                           onFailure);
    });
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ErrorCode::Internal);
    EXPECT_EQ(answer.error->ErrorMessage, "disk on fire");
}

TEST(ServiceWorkerTest, JobsStillQueuedRunBeforeTheWorkerGoes) {
    engine::MainThreadQueue queue;
    // Declared outside the worker's scope, as are the queue and its completions, because jobs
    // still use it while the worker is being destroyed.
    std::atomic<int> jobsRun = 0;
    {
        ServiceWorker worker(queue);
        for (int call = 0; call < 5; ++call) {
            worker.Submit<int>(
                [&]() -> Outcome<int> {
                    // The first job holds the worker, so the others are still queued when it goes.
                    if (jobsRun++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    return 1;
                },
                nullptr, nullptr);
        }
    }
    EXPECT_EQ(jobsRun, 5);
    // Every job leaves one entry in the queue even with null callbacks, and the entries outlast
    // the worker.
    EXPECT_EQ(queue.Drain(), 5u);
}

}  // namespace
}  // namespace platform
