/*
 * Drives coroutine runners on scene objects and checks when their callbacks run and what is left
 * in the scene afterwards. The fixture tests create a runner, give it a job, advance the engine by
 * frames, then look at captured counters and at the runners or host still present. The plain tests
 * skip the scene and step a routine by hand against their own clock, so values and times depend on
 * that clock's frame length alone. A runner created with auto-destruct is gone once its job ends,
 * so its reference must not be used after that.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "panels/PanelFixture.h"
#include "panels/SimpleCoroutine.h"

namespace panels::testing {
namespace {

class SimpleCoroutineTest : public PanelFixture {
protected:
    engine::GameObject& Host() { return engine_.scene().CreateObject("Host"); }
    static int RunnersOn(const engine::GameObject& object) {
        return static_cast<int>(object.GetComponentsInChildren<SimpleCoroutine>(true).size());
    }
};

TEST_F(SimpleCoroutineTest, ATrueConditionFinishesAndRemovesTheRunnerInsideTheCall) {
    engine::GameObject& host = Host();
    SimpleCoroutine& runner = SimpleCoroutine::Create(engine_.scene(), &host, true);
    EXPECT_FALSE(runner.IsMineHostObject());
    int calls = 0;
    // The condition already holds, so the callback runs and the runner is removed before WaitUntil
    // returns. The reference is dead from here on.
    runner.WaitUntil([] { return true; }, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(RunnersOn(host), 0);
    EXPECT_FALSE(host.IsDestroyed()) << "a runner on a caller's object removes only itself";
}

TEST_F(SimpleCoroutineTest, ARunnerWithItsOwnHostRemovesTheWholeObjectWhenDone) {
    bool ready = false;
    SimpleCoroutine& runner = SimpleCoroutine::Create(engine_.scene(), nullptr, true);
    EXPECT_TRUE(runner.IsMineHostObject());
    runner.WaitUntil([&] { return ready; }, nullptr);
    RunFrames(3);
    ASSERT_NE(engine_.scene().Find(SimpleCoroutine::kHostName), nullptr);
    ready = true;
    RunFrames(1);
    EXPECT_EQ(engine_.scene().Find(SimpleCoroutine::kHostName), nullptr);
}

TEST_F(SimpleCoroutineTest, ARunnerWithoutAutoDestructStaysForAnotherJob) {
    engine::GameObject& host = Host();
    SimpleCoroutine& runner = SimpleCoroutine::Create(engine_.scene(), &host, false);
    int calls = 0;
    // The frames here are a sixtieth of a second, so 0.1 seconds takes about six of them and seven
    // leave one to spare.
    runner.Delay(0.1f, [&] { ++calls; });
    RunFrames(7);
    EXPECT_EQ(calls, 1);
    runner.WaitUntil([] { return true; }, [&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(RunnersOn(host), 1);
}

TEST_F(SimpleCoroutineTest, DelayCountsGameTimeWhileWaitUntilKeepsTestingAtTimeScaleZero) {
    engine::GameObject& host = Host();
    bool delayed = false;
    int tests = 0;
    SimpleCoroutine::Create(engine_.scene(), &host, true).Delay(0.5f, [&] { delayed = true; });
    // The condition would first hold on its 101st test. The 60 frames at time scale zero bring the
    // count to 61 and the 30 later ones to 91, so this job is still waiting when the test ends.
    SimpleCoroutine::Create(engine_.scene(), &host, true).WaitUntil([&] { return ++tests > 100; }, nullptr);
    engine_.time.timeScale = 0.0f;
    RunFrames(60);
    EXPECT_FALSE(delayed);
    EXPECT_EQ(tests, 61) << "one test in the starting call, then one per frame";
    engine_.time.timeScale = 1.0f;
    // The frames at time scale zero added nothing to the delay: 0.5 seconds still needs 30 full
    // frames, and 29 fall one short.
    RunFrames(29);
    EXPECT_FALSE(delayed);
    RunFrames(1);
    EXPECT_TRUE(delayed);
}

TEST_F(SimpleCoroutineTest, EveryFrameJobNeedsATerminateConditionTestedBeforeEachFrameCall) {
    engine::GameObject& host = Host();
    SimpleCoroutine& misuse = SimpleCoroutine::Create(engine_.scene(), &host, true);
    int frames = 0;
    try {
        misuse.CallCoroutineForEveryFrame(
            nullptr, [&] { ++frames; }, nullptr);
        FAIL() << "an every-frame job without a terminate condition must fail";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Terminate Action important to Call this Coroutine");
    }
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(RunnersOn(host), 1) << "a failed job does not finish its runner";

    bool finished = false;
    // The condition is tested ahead of each call, so after the third call it sees 3 and ends the
    // job. The frames left over from the five do not raise the count.
    SimpleCoroutine::Create(engine_.scene(), &host, true)
        .CallCoroutineForEveryFrame([&] { return frames == 3; }, [&] { ++frames; }, [&] { finished = true; });
    RunFrames(5);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(finished);

    frames = 0;
    SimpleCoroutine::Create(engine_.scene(), &host, true)
        .CallCoroutineForEveryFrame([] { return true; }, [&] { ++frames; }, nullptr);
    EXPECT_EQ(frames, 0);
}

TEST_F(SimpleCoroutineTest, StoppingByHandEndsALerpThatNeverReachesOneWithoutItsCallback) {
    bool finished = false;
    std::vector<float> values;
    SimpleCoroutine& runner = SimpleCoroutine::Create(engine_.scene(), nullptr, true);
    // The value climbs from 0 towards 0.8, while the job ends by itself only at 1. After 120
    // frames it has settled near 0.8 and is still running.
    runner.LerpNormalized([&](float v) { values.push_back(v); }, [&] { finished = true; }, 10.0f, 0.0f, 0.8f);
    RunFrames(120);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back(), 0.8f, 1e-4f);
    runner.StopCoroutineManually();
    EXPECT_FALSE(finished);
    EXPECT_EQ(engine_.scene().Find(SimpleCoroutine::kHostName), nullptr);
}

TEST_F(SimpleCoroutineTest, DeactivatingTheHostSuspendsTheJobForGood) {
    engine::GameObject& host = Host();
    bool ready = false;
    bool called = false;
    SimpleCoroutine::Create(engine_.scene(), &host, true)
        .WaitUntil([&] { return ready; }, [&] { called = true; });
    // The flag turns true only after the deactivation, so a job that resumed with the host would
    // see it within the three frames and call back.
    host.SetActive(false);
    ready = true;
    host.SetActive(true);
    RunFrames(3);
    EXPECT_FALSE(called);
    EXPECT_EQ(RunnersOn(host), 1);
}

// Steps a builder to its end the way the scene does, once per frame of the clock.
void StepToEnd(engine::Time& clock, engine::Routine routine) {
    // The limit of 20 steps keeps a routine that does not end from hanging the test. The clock
    // moves on only after a step that asks for another.
    for (int i = 0; i < 20 && routine.Step(clock); ++i) clock.time += clock.deltaTime;
}

struct MoveCase {
    const char* name;
    bool angle;
    float start;
    float end;
    float speed;
    std::vector<float> expected;
};

TEST(SimpleCoroutineSteps, MoveTowardsLandsExactlyOnTheTarget) {
    // With one-second frames the speed is the step length: from 0 come 4 and 8, then 12 is cut to
    // 10. From 350 to 10 the short way is 20 degrees, so the values run past 360 as 358 and 366,
    // and the last is the end as given, 10 and not 370. Starting on the target reports no value
    // but still finishes once.
    const std::vector<MoveCase> cases = {
        {"up", false, 0.0f, 10.0f, 4.0f, {4.0f, 8.0f, 10.0f}},
        {"down", false, 10.0f, 0.0f, 4.0f, {6.0f, 2.0f, 0.0f}},
        {"already there", false, 3.0f, 3.0f, 4.0f, {}},
        {"angle across 360", true, 350.0f, 10.0f, 8.0f, {358.0f, 366.0f, 10.0f}},
        {"angle backwards", true, 10.0f, 350.0f, 8.0f, {2.0f, -6.0f, 350.0f}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Time clock;
        clock.deltaTime = 1.0f;
        std::vector<float> values;
        int finished = 0;
        auto onValue = [&](float v) { values.push_back(v); };
        auto onFinished = [&] { ++finished; };
        engine::Routine routine = c.angle ? SimpleCoroutine::MoveTowardsAngleEnumerator(
                                                clock, c.start, c.end, onValue, onFinished, c.speed)
                                          : SimpleCoroutine::MoveTowardsEnumerator(
                                                clock, c.start, c.end, onValue, onFinished, c.speed);
        StepToEnd(clock, std::move(routine));
        EXPECT_EQ(values, c.expected);
        EXPECT_EQ(finished, 1);
    }
}

TEST(SimpleCoroutineSteps, MergeSequenceWaitsBetweenAndAfterEachSequence) {
    engine::Time clock;
    clock.deltaTime = 1.0f / 60.0f;
    std::vector<std::string> log;
    std::vector<double> at;
    auto mark = [&](const char* what) {
        return [&, what] {
            log.emplace_back(what);
            at.push_back(clock.time);
        };
    };
    std::vector<engine::Routine> sequences;
    sequences.push_back(SimpleCoroutine::DelayEnumerator(0.25f, mark("one")));
    sequences.push_back(SimpleCoroutine::WaitUntilEnumerator([] { return true; }, mark("two")));
    engine::Routine merged = SimpleCoroutine::MergeSequence(std::move(sequences), mark("done"), 0.5f);
    for (int frame = 0; frame < 200 && merged.Step(clock); ++frame) clock.time += clock.deltaTime;
    ASSERT_EQ(log, (std::vector<std::string>{"one", "two", "done"}));
    // A nested sequence hands back to its parent on the frame after it ends.
    const double frame = clock.deltaTime + 1e-6;
    EXPECT_NEAR(at[0], 0.25, 1e-6);
    // Centre and tolerance together allow a gap from 0.5 to 0.5 plus one frame, about 0.5 to
    // 0.5167 seconds.
    EXPECT_NEAR(at[1] - at[0], 0.5 + frame / 2, frame / 2);
    EXPECT_NEAR(at[2] - at[1], 0.5 + frame / 2, frame / 2);
}

TEST_F(SimpleCoroutineTest, PointsAndRotationsMoveAlongTheirBlend) {
    // Raises the clock's cap on frame time so that the one-second frames below count in full.
    engine_.time.maximumDeltaTime = 1.0f;
    engine_.Frame(1.0f, false);  // the first step reads the frame time of the starting frame
    std::vector<engine::Vec3> points;
    // The points lie 5 apart, so 2.5 a second covers half the way per frame: (1.5, 2, 0), then the
    // exact end.
    SimpleCoroutine::Create(engine_.scene(), nullptr, true)
        .MoveTowards(
            engine::Vec3{0.0f, 0.0f, 0.0f}, engine::Vec3{3.0f, 4.0f, 0.0f},
            [&](engine::Vec3 p) { points.push_back(p); }, nullptr, 2.5f);
    std::vector<float> angles;
    SimpleCoroutine::Create(engine_.scene(), nullptr, true)
        .MoveTowards(
            SimpleCoroutine::Rotation{350.0f}, SimpleCoroutine::Rotation{30.0f},
            [&](SimpleCoroutine::Rotation r) { angles.push_back(r.degrees); }, nullptr, 0.5f);
    for (int i = 0; i < 3; ++i) engine_.Frame(1.0f, false);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, 1.5f, 1e-4f);
    EXPECT_NEAR(points[0].y, 2.0f, 1e-4f);
    EXPECT_EQ(points[1], (engine::Vec3{3.0f, 4.0f, 0.0f}));
    ASSERT_EQ(angles.size(), 2u);
    // Half way between 350 and 30 the short way round is 10 degrees.
    EXPECT_NEAR(angles[0], 10.0f, 1e-3f);
    EXPECT_NEAR(angles[1], 30.0f, 1e-3f);
}

}  // namespace
}  // namespace panels::testing
