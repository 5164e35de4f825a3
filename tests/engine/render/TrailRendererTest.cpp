#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/DrawnEngine.h"
#include "engine/render/TrailRenderer.h"

namespace engine::testing {
namespace {

class TrailRendererTest : public DrawnEngine {
protected:
    TrailRendererTest() {
        MakeCamera();
        GameObject& object = engine_.scene().CreateObject("Piece");
        trail_ = &object.AddComponent<TrailRenderer>();
        trail_->time = 1.0f;
        trail_->startWidth = 0.5f;
        trail_->endWidth = 0.5f;
        trail_->endColor = {1.0f, 1.0f, 1.0f, 1.0f};
        trail_->material = std::make_shared<Material>();
        trail_->material->color = {1.0f, 0.0f, 0.0f, 1.0f};
    }

    // Moves the object from x = -2 to x = 2 along y = 0 over `frames` frames.
    void Sweep(int frames) {
        for (int i = 0; i <= frames; ++i) {
            trail_->transform().localPosition = {-2.0f + 4.0f * i / frames, 0.0f, 0.0f};
            RunFrames(1);
        }
    }

    TrailRenderer* trail_ = nullptr;
};

// World x maps to pixel 90 + 32 x; y = 0 is pixel row 160.
TEST_F(TrailRendererTest, RibbonFollowsThePathInTheMaterialColour) {
    Sweep(20);
    Draw();
    for (const float x : {-1.8f, -1.0f, 0.0f, 1.0f, 1.9f})
        EXPECT_TRUE(IsRed(At(static_cast<int>(90 + 32 * x), 160))) << x;
    // Half a unit wide: 8 pixels either side of the line, nothing at 12.
    EXPECT_TRUE(IsRed(At(90, 160 - 6)));
    EXPECT_TRUE(IsBlack(At(90, 160 - 12)));
    EXPECT_TRUE(IsBlack(At(90 + 32 * 2 + 10, 160)));

    trail_->material->color = {0.0f, 0.0f, 1.0f, 1.0f};
    Draw();
    EXPECT_GT(At(90, 160).b, 200);
}

TEST_F(TrailRendererTest, OldPointsExpireAndClearForgetsThePath) {
    trail_->time = 0.1f;
    Sweep(30);
    Draw();
    // Only the last tenth of a second (about six frames, 0.8 units) is left behind the object.
    EXPECT_TRUE(IsRed(At(static_cast<int>(90 + 32 * 1.6f), 160)));
    EXPECT_TRUE(IsBlack(At(static_cast<int>(90 + 32 * 0.5f), 160)));

    trail_->Clear();
    EXPECT_EQ(trail_->PointCount(), 0u);
    trail_->transform().localPosition = {-2.0f, 1.0f, 0.0f};
    RunFrames(1);
    Draw();
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, IsRed), 0);
}

TEST_F(TrailRendererTest, DisabledTrailRecordsNothingAndAPausedOneDoesNotAge) {
    Sweep(4);
    const std::size_t points = trail_->PointCount();
    trail_->SetEnabled(false);
    Sweep(4);
    EXPECT_EQ(trail_->PointCount(), points);
    trail_->SetEnabled(true);
    engine_.time.timeScale = 0.0f;
    trail_->Clear();
    Sweep(4);
    // Each frame adds the new position and nothing ages.
    EXPECT_EQ(trail_->PointCount(), 5u);
}

}  // namespace
}  // namespace engine::testing
