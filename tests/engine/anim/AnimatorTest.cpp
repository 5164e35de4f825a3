/*
 * Drives an Animator on small scene objects in a headless engine and checks the pose, clock and
 * state it shows after a known number of frames. A clip is a set of keyed tracks; AddState files
 * it under a name, Play enters it by name or hash, and each engine frame then moves the state's
 * time and writes the pose into the transforms. A frame lasts 1/60 s of virtual time, so the
 * expected values follow from the frame counts alone. The banner built by the fixture is shared by
 * the tests that need no special clip.
 */
#include <gtest/gtest.h>

#include "engine/HeadlessEngine.h"
#include "engine/LogCapture.h"
#include "engine/anim/Animator.h"

namespace engine {
namespace {

// A banner that pops in ("Show": scale 0 -> 1.2 -> 1 over one second, its label sliding up) and a
// looping idle state that spins the object.
AnimationClip ShowClip() {
    AnimationClip clip;
    clip.length = 1.0f;
    // Values between two keys are linear: at 0.75 s, half way from 1.2 to 1.0, the scale is 1.1. A
    // change to these keys must be carried into the numbers the pose test expects.
    clip.tracks.push_back(AnimationTrack::OfTransform("", TrackProperty::UniformScale,
                                                      {{0.0f, 0.0f}, {0.5f, 1.2f}, {1.0f, 1.0f}}));
    // The path names children from the animator's object downwards, so it has to match the
    // hierarchy MakeBanner builds.
    clip.tracks.push_back(
        AnimationTrack::OfTransform("Panel/Label", TrackProperty::PositionY, {{0.0f, -2.0f}, {1.0f, 0.0f}}));
    return clip;
}

AnimationClip SpinClip() {
    AnimationClip clip;
    clip.length = 2.0f;
    clip.loop = true;
    clip.tracks.push_back(
        AnimationTrack::OfTransform("", TrackProperty::Rotation, {{0.0f, 0.0f}, {2.0f, 360.0f}}));
    return clip;
}

class AnimatorTest : public testing::HeadlessEngine {
protected:
    // The object with a child "Panel" that holds "Label", and an animator with "Show" and "Spin".
    Animator& MakeBanner(const std::string& name) {
        GameObject& banner = Create(name);
        GameObject& panel = Create("Panel", &banner);
        Create("Label", &panel);
        Animator& animator = banner.AddComponent<Animator>();
        animator.AddState("Show", ShowClip());
        animator.AddState("Spin", SpinClip());
        return animator;
    }
    // Goes by child position, not by name, so it relies on Panel being the banner's first child
    // and Label being Panel's.
    static GameObject& Label(Animator& animator) {
        return animator.transform().Children()[0]->Children()[0]->gameObject();
    }
};

TEST_F(AnimatorTest, StateHashIsFnv1aOfTheName) {
    // The hash is kept as a signed 32-bit int, so a name whose hash has its top bit set, such as
    // "Hide", gives a negative number.
    EXPECT_EQ(Animator::StringToHash("Show"), 695479900);
    EXPECT_EQ(Animator::StringToHash("Hide"), -519275571);
    EXPECT_EQ(Animator::StringToHash(""), -2128831035);
}

TEST_F(AnimatorTest, PlayByNameAndByHashAreTheSame) {
    Animator& byName = MakeBanner("ByName");
    Animator& byHash = MakeBanner("ByHash");
    byName.Play("Show");
    byHash.Play(Animator::StringToHash("Show"));
    // 40 frames stay inside the one-second clip, so the two are compared while still moving. The
    // comparison is exact because both must go through the same arithmetic.
    for (int frame = 0; frame < 40; ++frame) {
        RunFrames(1);
        ASSERT_EQ(byName.CurrentStateHash(), byHash.CurrentStateHash());
        ASSERT_EQ(byName.NormalizedTime(), byHash.NormalizedTime());
        ASSERT_EQ(byName.transform().localScale, byHash.transform().localScale);
    }
    EXPECT_EQ(byHash.CurrentStateName(), "Show");
    EXPECT_TRUE(byHash.IsName("Show"));
    EXPECT_FALSE(byHash.IsName("Hide"));
}

TEST_F(AnimatorTest, NormalisedTimeAndPoseFollowTheClip) {
    Animator& animator = MakeBanner("Banner");
    animator.Play("Show");
    EXPECT_EQ(animator.NormalizedTime(), 0.0f);
    EXPECT_EQ(animator.transform().localScale.x, 0.0f) << "the first pose shows at once";

    // 30 frames are 0.5 s: the scale is on its middle key and the label half way from -2 to 0.
    RunFrames(30);
    EXPECT_NEAR(animator.NormalizedTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(animator.transform().localScale.y, 1.2f, 1e-5f);
    EXPECT_NEAR(Label(animator).transform.localPosition.y, -1.0f, 1e-5f);

    RunFrames(15);
    EXPECT_NEAR(animator.transform().localScale.x, 1.1f, 1e-5f);

    // Past its end a non-looping state holds its last pose while its time goes on growing.
    RunFrames(75);
    // 30 + 15 + 75 frames make 2 s of a 1 s clip. The time is not clamped at 1, so a caller can
    // read from it how long ago the clip ended.
    EXPECT_NEAR(animator.NormalizedTime(), 2.0f, 1e-5f);
    EXPECT_EQ(animator.transform().localScale, (Vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Label(animator).transform.localPosition.y, 0.0f);

    // Playing again restarts from the beginning.
    animator.Play("Show");
    EXPECT_EQ(animator.NormalizedTime(), 0.0f);
    EXPECT_EQ(animator.transform().localScale.x, 0.0f);
}

TEST_F(AnimatorTest, ALoopingStateWrapsItsPoseAndCountsRounds) {
    Animator& animator = MakeBanner("Spinner");
    animator.Play("Spin");
    RunFrames(150);  // 2.5 s of a 2 s loop
    // 2.5 s / 2 s = 1.25: the whole part counts finished rounds, and the remaining 0.25 of 360
    // degrees gives the pose.
    EXPECT_NEAR(animator.NormalizedTime(), 1.25f, 1e-5f);
    EXPECT_NEAR(animator.transform().localRotation, 90.0f, 1e-3f);
}

TEST_F(AnimatorTest, SpeedAndUpdateModeSetTheClock) {
    Animator& fast = MakeBanner("Fast");
    Animator& real = MakeBanner("Real");
    fast.speed = 2.0f;
    real.updateMode = AnimatorUpdateMode::UnscaledTime;
    fast.Play("Show");
    real.Play("Show");
    // 15 frames are 0.25 s. Speed 2 turns that into 0.5 s of the clip for one banner, while the
    // other keeps the plain frame time.
    RunFrames(15);
    EXPECT_NEAR(fast.NormalizedTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(real.NormalizedTime(), 0.25f, 1e-5f);

    engine_.time.timeScale = 0.0f;
    RunFrames(15);
    EXPECT_NEAR(fast.NormalizedTime(), 0.5f, 1e-5f) << "scaled time stands still";
    EXPECT_NEAR(real.NormalizedTime(), 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, EntersTheDefaultStateWhenFirstEnabled) {
    // Between BeginLoad and EndLoad the animator is not yet enabled, which leaves time to set its
    // default state and switch the object off. Without this the first enable would be over before
    // defaultState had a value.
    engine_.scene().BeginLoad();
    Animator& animator = MakeBanner("Loading");
    animator.defaultState = "Spin";
    animator.gameObject().SetActive(false);
    engine_.scene().EndLoad();
    // A hash of 0 with no name means that no state has been entered yet.
    EXPECT_EQ(animator.CurrentStateHash(), 0);
    EXPECT_EQ(animator.CurrentStateName(), "");

    animator.gameObject().SetActive(true);
    EXPECT_TRUE(animator.IsName("Spin"));
    RunFrames(30);
    // Leaves the default state on purpose, so that the second enable would show if it went back to
    // "Spin".
    animator.Play("Show");
    animator.gameObject().SetActive(false);
    animator.gameObject().SetActive(true);
    EXPECT_TRUE(animator.IsName("Show")) << "only the first enable enters the default state";
}

TEST_F(AnimatorTest, CustomTracksAndBadNamesAreHandled) {
    GameObject& group = Create("Group");
    // Starts outside the fade's range of 0 to 1, so a setter that is never called cannot pass for
    // a result.
    float alpha = -1.0f;
    Animator& animator = group.AddComponent<Animator>();
    AnimationClip fade;
    fade.length = 0.5f;
    fade.tracks.push_back(AnimationTrack::Custom("", [&alpha](GameObject&, float v) { alpha = v; },
                                                 {{0.5f, 1.0f}, {0.0f, 0.0f}}));
    // No child has this name. The track is reported and skipped, and the other track of the clip
    // must still play.
    fade.tracks.push_back(AnimationTrack::OfTransform("Missing", TrackProperty::ScaleX, {{0.0f, 3.0f}}));
    animator.AddState("Fade", fade);

    // Capturing starts after AddState, so the one line counted below comes from Play, which is
    // when the missing child is noticed.
    testing::LogCapture log;
    animator.Play("Fade");
    EXPECT_EQ(log.CountContaining("Missing"), 1);
    // 0.25 s of the 0.5 s fade. The keys were given last first; in time order they run from 0 to
    // 1, which makes 0.5 here.
    RunFrames(15);
    EXPECT_NEAR(alpha, 0.5f, 1e-5f) << "keys are put in time order";

    animator.Play("Nope");
    animator.Play(12345);
    EXPECT_EQ(log.CountContaining("Nope"), 1);
    EXPECT_EQ(log.CountContaining("12345"), 1);
    EXPECT_TRUE(animator.IsName("Fade")) << "an unknown state leaves the current one playing";
}

TEST_F(AnimatorTest, AClonePlaysOnItsOwnChildren) {
    GameObject& original = Create("Original");
    Transform& originalLabel = Create("Label", &original).transform;
    Animator& animator = original.AddComponent<Animator>();
    AnimationClip clip;
    // A single key holds its value for the whole clip, so Play alone sets the scale to 5 and no
    // frame has to run.
    clip.tracks.push_back(AnimationTrack::OfTransform("Label", TrackProperty::ScaleY, {{0.0f, 5.0f}}));
    animator.AddState("Show", clip);
    animator.Play("Show");

    GameObject& copy = engine_.scene().Instantiate(original);
    Transform& copiedLabel = *copy.transform.Children()[0];
    // Both labels go back to 1 so that a later 5 can only come from the copy's own Play. If the
    // copy still pointed at the original's children, the original label would change instead.
    originalLabel.localScale.y = 1.0f;
    copiedLabel.localScale.y = 1.0f;
    Animator& copied = *copy.GetComponent<Animator>();
    EXPECT_EQ(copied.CurrentStateHash(), 0) << "a copy does not carry the playback";

    copied.Play("Show");
    EXPECT_EQ(copiedLabel.localScale.y, 5.0f);
    EXPECT_EQ(originalLabel.localScale.y, 1.0f);
}

}  // namespace
}  // namespace engine
