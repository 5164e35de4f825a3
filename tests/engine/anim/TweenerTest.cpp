/*
 * Runs tweens through the engine's Tweener on virtual frames of 1/60 s and checks when they start,
 * where they land and when they end. Scale, Move, Rotate and Value each add a tween whose delay,
 * clock and completion are set by chained calls; the engine's frame then advances it. A tween
 * leaves the list when it finishes, is cancelled or loses its owner, which Count and IsTweening
 * make visible. Expected values are the share of the duration that has passed, put through the
 * ease where one is given.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/HeadlessEngine.h"
#include "engine/anim/Tweener.h"

namespace engine {
namespace {

class TweenerTest : public testing::HeadlessEngine {
protected:
    Tweener& Tweens() { return engine_.tweens(); }
};

TEST_F(TweenerTest, ScaleReachesItsTargetExactlyAtTheDuration) {
    GameObject& popUp = Create("PopUp");
    popUp.transform.localScale = {0.2f, 0.2f, 0.0f};
    int completions = 0;
    // 0.5 s is 30 frames, which the test splits into 15, 14 and 1 to look at the middle, the last
    // frame before the end and the end itself.
    Tweens().Scale(popUp, {1.0f, 1.0f, 1.0f}, 0.5f, Ease::OutBack).OnComplete([&] { ++completions; });

    RunFrames(15);
    // Half way along OutBack: past the target already.
    EXPECT_NEAR(popUp.transform.localScale.x, 0.2f + 0.8f * 1.0876975f, 1e-4f);
    EXPECT_NEAR(popUp.transform.localScale.z, 1.0876975f, 1e-4f);
    RunFrames(14);
    EXPECT_NE(popUp.transform.localScale, (Vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(Tweens().IsTweening(popUp));
    EXPECT_EQ(completions, 0);

    RunFrames(1);
    // Compared exactly: the last step must write the target itself, not a sum that rounding leaves
    // slightly beside it.
    EXPECT_EQ(popUp.transform.localScale, (Vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(Tweens().IsTweening(popUp));
    EXPECT_EQ(completions, 1);
    // More frames show that a finished tween does not complete a second time.
    RunFrames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenerTest, MoveAndRotateStartFromWhereTheObjectIsWhenTheDelayEnds) {
    GameObject& banner = Create("Banner");
    Tweens().Move(banner, {4.0f, 2.0f, 0.0f}, 0.25f).SetDelay(0.5f);
    Tweens().Rotate(banner, 90.0f, 0.25f).SetDelay(0.5f);
    RunFrames(10);
    // Moved during the delay. A start taken when the tween was made would begin at 0 and show x =
    // 1.6 below instead of 2.8.
    banner.transform.localPosition = {2.0f, 0.0f, 0.0f};
    banner.transform.localRotation = 30.0f;
    RunFrames(20 + 6);  // the delay, then 0.1 s of 0.25
    EXPECT_NEAR(banner.transform.localPosition.x, 2.0f + 2.0f * 0.4f, 1e-4f);
    EXPECT_NEAR(banner.transform.localRotation, 30.0f + 60.0f * 0.4f, 1e-3f);
    // 6 + 9 frames make up the 0.25 s.
    RunFrames(9);
    EXPECT_EQ(banner.transform.localPosition, (Vec3{4.0f, 2.0f, 0.0f}));
    EXPECT_EQ(banner.transform.localRotation, 90.0f);
}

TEST_F(TweenerTest, ADelayedTweenStaysQuietUntilItsDelayHasPassed) {
    // Staggered fade-ins: the second starts half a second after the first.
    std::vector<float> first;
    std::vector<float> second;
    // A null owner ties the tween to no object, so it runs until it finishes or is cancelled.
    Tweens().Value(nullptr, 0.0f, 1.0f, 0.4f, [&](float v) { first.push_back(v); });
    Tweens().Value(nullptr, 0.0f, 1.0f, 0.4f, [&](float v) { second.push_back(v); }).SetDelay(0.5f);

    // One frame short of the 0.5 s delay. The first tween needs 24 frames and is already done.
    RunFrames(29);
    EXPECT_TRUE(second.empty());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), 1.0f);

    RunFrames(1 + 12);  // the delay ends on the 30th frame, then 0.2 s of 0.4
    ASSERT_FALSE(second.empty());
    EXPECT_NEAR(second.back(), 0.5f, 1e-4f);
    RunFrames(12);
    EXPECT_EQ(second.back(), 1.0f);
    EXPECT_EQ(Tweens().Count(), 0u);
}

TEST_F(TweenerTest, ATimeScaleOfZeroHoldsScaledTweensButNotRealTimeOnes) {
    float scaled = -1.0f;
    float real = -1.0f;
    Tweens().Value(nullptr, 0.0f, 10.0f, 1.0f, [&](float v) { scaled = v; });
    // Both tweens are the same but for the clock, so any difference between the values comes from
    // the time scale.
    Tweens().Value(nullptr, 0.0f, 10.0f, 1.0f, [&](float v) { real = v; }).SetIgnoreTimeScale();
    RunFrames(30);
    EXPECT_NEAR(scaled, 5.0f, 1e-3f);

    engine_.time.timeScale = 0.0f;
    RunFrames(30);
    EXPECT_NEAR(scaled, 5.0f, 1e-3f);
    EXPECT_EQ(real, 10.0f);
    // The real-time tween has finished after 60 frames; the held one stays in the list with half
    // its second left.
    EXPECT_EQ(Tweens().Count(), 1u);

    engine_.time.timeScale = 1.0f;
    RunFrames(30);
    EXPECT_EQ(scaled, 10.0f);
}

TEST_F(TweenerTest, ATweenDiesSilentlyWithItsOwner) {
    GameObject& star = Create("Star");
    GameObject& other = Create("Other");
    int calls = 0;
    bool completed = false;
    Tweens().Value(&star, 0.0f, 1.0f, 1.0f, [&](float) { ++calls; }).OnComplete([&] { completed = true; });
    Tweens().Scale(star, {2.0f, 2.0f, 2.0f}, 1.0f);
    Tweens().Scale(other, {2.0f, 2.0f, 2.0f}, 1.0f);
    RunFrames(10);
    EXPECT_EQ(calls, 10);

    // Destroyed during a frame, before the tweens move: not even this frame's call happens.
    engine_.scene().Destroy(star);
    // The owner counts as gone from the moment of Destroy, before any frame has run.
    EXPECT_FALSE(Tweens().IsTweening(star));
    RunFrames(1);
    EXPECT_EQ(calls, 10);
    RunFrames(60);
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tweens().Count(), 0u);
    // 71 frames are past the one second of this tween: losing the star's tweens must not disturb
    // those of other objects.
    EXPECT_EQ(other.transform.localScale, (Vec3{2.0f, 2.0f, 2.0f}));
}

TEST_F(TweenerTest, ATweenOnAnAlreadyDestroyedObjectNeverCallsItsSetter) {
    GameObject& gone = Create("Gone");
    engine_.scene().Destroy(gone);
    int calls = 0;
    // With no duration the tween would set its value and complete on the first update, so the
    // owner has to be checked before either callback is called.
    Tweens().Value(&gone, 0.0f, 1.0f, 0.0f, [&](float) { ++calls; }).OnComplete([&] { ++calls; });
    RunFrames(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenerTest, AZeroDurationTweenLandsOnItsEndAtTheNextUpdate) {
    float value = -1.0f;
    bool completed = false;
    Tweens().Value(nullptr, 3.0f, 7.0f, 0.0f, [&](float v) { value = v; }).OnComplete([&] {
        completed = true;
    });
    // Making the tween does not call the setter, even when there is nothing to wait for.
    EXPECT_EQ(value, -1.0f);
    RunFrames(1);
    EXPECT_EQ(value, 7.0f);
    EXPECT_TRUE(completed);
}

TEST_F(TweenerTest, CancelEndsTweensWhereTheyAreWithoutCompleting) {
    GameObject& a = Create("A");
    GameObject& b = Create("B");
    bool completed = false;
    const auto id = Tweens().Scale(a, {3.0f, 3.0f, 3.0f}, 1.0f).OnComplete([&] { completed = true; }).Id();
    Tweens().Move(a, {5.0f, 0.0f, 0.0f}, 1.0f);
    Tweens().Move(b, {5.0f, 0.0f, 0.0f}, 1.0f);
    RunFrames(30);
    // Ends one tween by its id, half way through; the test then expects the scale to stay as it
    // is, neither going back nor jumping to the target.
    Tweens().Cancel(id);
    EXPECT_FALSE(Tweens().IsRunning(id));
    const Vec3 held = a.transform.localScale;
    RunFrames(60);
    EXPECT_EQ(a.transform.localScale, held);
    EXPECT_FALSE(completed);

    GameObject& c = Create("C");
    Tweens().Move(c, {1.0f, 0.0f, 0.0f}, 1.0f);
    Tweens().Scale(c, {2.0f, 2.0f, 2.0f}, 1.0f);
    // Comes before any frame has run, so the position must still be the origin at the end.
    Tweens().CancelAll(c);
    EXPECT_FALSE(Tweens().IsTweening(c));
    RunFrames(60);
    EXPECT_EQ(c.transform.localPosition, (Vec3{}));
    // The tween on b has had 150 frames for its 60, unaffected by what was cancelled on the other
    // objects.
    EXPECT_EQ(b.transform.localPosition, (Vec3{5.0f, 0.0f, 0.0f}));
}

TEST_F(TweenerTest, CompletionsMayStartAndCancelTweens) {
    GameObject& chain = Create("Chain");
    std::vector<std::uint64_t> started;
    float last = 0.0f;
    Tweens().Value(&chain, 0.0f, 1.0f, 0.1f, [](float) {}).OnComplete([&] {
        // Enough new tweens to move the list's storage while it is being walked.
        for (int i = 0; i < 64; ++i)
            started.push_back(Tweens().Value(&chain, 0.0f, 1.0f, 0.5f, [&last](float v) { last = v; }).Id());
        // Cancels a tween that has not had its first update, from inside the update that is
        // running.
        Tweens().Cancel(started.front());
    });
    // 0.1 s is 6 frames, so the completion runs within the last of these.
    RunFrames(6);
    ASSERT_EQ(started.size(), 64u);
    EXPECT_EQ(last, 0.0f) << "tweens made during the update first move on the next frame";
    // 64 started less the one cancelled; the finished tween that started them is gone too.
    EXPECT_EQ(Tweens().Count(), 63u);
    RunFrames(1);
    // One frame of a 0.5 s tween is 1/30 of its way. A tween that had also moved in the frame it
    // was made would be at 2/30.
    EXPECT_NEAR(last, 1.0f / 30.0f, 1e-4f);
    RunFrames(29);
    EXPECT_EQ(Tweens().Count(), 0u);
}

}  // namespace
}  // namespace engine
