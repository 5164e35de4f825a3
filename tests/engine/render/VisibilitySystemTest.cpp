/*
 * Checks when a renderer counts as visible and when behaviours on its object hear that it left the
 * view. Tests move the sprite or the camera, step the engine with RunFrames so that the check
 * runs, then read isVisible and the counter's calls. A notification needs a change from visible to
 * invisible, so a frame in view has to come first.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/DrawnEngine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/VisibilitySystem.h"

namespace engine::testing {
namespace {

class InvisibleCounter : public Cloneable<InvisibleCounter, Behaviour> {
public:
    void OnBecameInvisible() override { ++calls; }
    int calls = 0;
};

// Frames here are never drawn: the check is geometric and runs every frame.
class VisibilitySystemTest : public DrawnEngine {
protected:
    VisibilitySystemTest() { MakeCamera(); }

    // Each call points counter_ at the newest object's counter; a test with two sprites must save
    // the first pointer before placing the second.
    SpriteRenderer& Place(Vec3 position) {
        GameObject& object = engine_.scene().CreateObject("Sprite");
        object.transform.localPosition = position;
        auto& renderer = object.AddComponent<SpriteRenderer>();
        renderer.sprite = Solid("square", 100, 100, 100.0f, 255, 0, 0);
        counter_ = &object.AddComponent<InvisibleCounter>();
        return renderer;
    }

    InvisibleCounter* counter_ = nullptr;
};

TEST_F(VisibilitySystemTest, LeavingTheViewFiresOnceAndComingBackReArms) {
    SpriteRenderer& renderer = Place({0.0f, 0.0f, 0.0f});
    RunFrames(1);
    EXPECT_TRUE(renderer.isVisible);
    // The view reaches x = 2.8125; half a unit of sprite still overlaps at 3.2.
    renderer.transform().localPosition = {3.2f, 0.0f, 0.0f};
    RunFrames(2);
    EXPECT_EQ(counter_->calls, 0);
    // The left edge is now at 3.4 - 0.5 = 2.9, past 2.8125. Five frames outside still make one
    // call.
    renderer.transform().localPosition = {3.4f, 0.0f, 0.0f};
    RunFrames(5);
    EXPECT_FALSE(renderer.isVisible);
    EXPECT_EQ(counter_->calls, 1);

    // At y = -4 the square is inside the view, whose bottom is y = -5, and that frame re-arms the
    // notification. At -6 its top edge is at -5.5, so it has left again.
    renderer.transform().localPosition = {0.0f, -4.0f, 0.0f};
    RunFrames(1);
    renderer.transform().localPosition = {0.0f, -6.0f, 0.0f};
    RunFrames(1);
    EXPECT_EQ(counter_->calls, 2);
}

TEST_F(VisibilitySystemTest, NeverSeenOrDisabledRenderersFireNothing) {
    SpriteRenderer& outside = Place({10.0f, 0.0f, 0.0f});
    InvisibleCounter* outsideCounter = counter_;
    SpriteRenderer& disabled = Place({0.0f, 0.0f, 0.0f});
    RunFrames(3);
    EXPECT_FALSE(outside.isVisible);
    EXPECT_TRUE(disabled.isVisible);

    disabled.SetEnabled(false);
    // Disabling clears the flag at once, before another frame runs.
    EXPECT_FALSE(disabled.isVisible);
    // Moved while disabled, the sprite is already outside when enabled again, so no frame sees it
    // leave.
    disabled.transform().localPosition = {10.0f, 0.0f, 0.0f};
    RunFrames(2);
    disabled.SetEnabled(true);
    RunFrames(2);
    EXPECT_EQ(outsideCounter->calls, 0);
    EXPECT_EQ(counter_->calls, 0);
}

TEST_F(VisibilitySystemTest, CameraMovingAwayCountsAsLeavingAndDisabledBehavioursAreSkipped) {
    Place({0.0f, 0.0f, 0.0f});
    // Both counters sit on the same object, so the one departure must reach the enabled counter
    // and pass over the disabled one.
    auto& quiet = counter_->gameObject().AddComponent<InvisibleCounter>();
    quiet.SetEnabled(false);
    RunFrames(1);
    // The sprite stays put; the view now starts at x = 20 - 2.8125, far to its right.
    engine_.mainCamera->transform().localPosition = {20.0f, 0.0f, -10.0f};
    RunFrames(1);
    EXPECT_EQ(counter_->calls, 1);
    EXPECT_EQ(quiet.calls, 0);
}

}  // namespace
}  // namespace engine::testing
