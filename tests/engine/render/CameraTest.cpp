/*
 * Checks a camera's conversions between screen pixels and world units against worked numbers, and
 * which camera the engine treats as the main one. The conversions are tested without drawing, as
 * they need only the output size, the camera's position and its orthographic size.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawnEngine.h"

namespace engine::testing {
namespace {

using CameraTest = DrawnEngine;

// 180 x 320 output, orthographic size 5: the view is 10 units tall and 5.625 wide.
TEST_F(CameraTest, TopRightCornerOfTheScreenIsHalfTheViewFromTheCamera) {
    Camera& camera = MakeCamera({3.0f, 1.0f, -10.0f});
    EXPECT_FLOAT_EQ(camera.Aspect(), 180.0f / 320.0f);
    const Vec3 corner = camera.ScreenToWorldPoint({180.0f, 320.0f, 0.0f});
    // Half the width is 5 * 180 / 320 = 2.8125. The screen point's z counts from the camera, so z
    // 0 lands on the camera's own plane at -10.
    EXPECT_FLOAT_EQ(corner.x, 3.0f + 2.8125f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f + 5.0f);
    EXPECT_FLOAT_EQ(corner.z, -10.0f);
    const Rect view = camera.ViewRect();
    EXPECT_FLOAT_EQ(view.x, 3.0f - 2.8125f);
    EXPECT_FLOAT_EQ(view.y, -4.0f);
    EXPECT_FLOAT_EQ(view.width, 5.625f);
    EXPECT_FLOAT_EQ(view.height, 10.0f);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    Camera& camera = MakeCamera({-1.5f, 0.5f, -10.0f});
    camera.orthographicSize = 4.0f;
    struct Case {
        Vec3 screen;
        Vec3 world;
    };
    // Screen origin is the lower-left corner; 40 pixels per unit at size 4 on 320 pixels.
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f}, {-1.5f - 2.25f, 0.5f - 4.0f, 0.0f}},
        {{90.0f, 160.0f, 10.0f}, {-1.5f, 0.5f, 0.0f}},
        {{130.0f, 240.0f, 5.0f}, {-0.5f, 2.5f, -5.0f}},
    };
    // The third case, from the middle at (90, 160): 40 pixels right is 1 unit, 80 up is 2, and
    // depth 5 from -10 gives -5, so (-0.5, 2.5, -5).
    for (const Case& c : cases) {
        const Vec3 world = camera.ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(world.x, c.world.x, 1e-4f);
        EXPECT_NEAR(world.y, c.world.y, 1e-4f);
        EXPECT_NEAR(world.z, c.world.z, 1e-4f);
        const Vec3 back = camera.WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(back.z, c.screen.z, 1e-4f);
    }
}

TEST_F(CameraTest, FirstLiveCameraIsTheMainOneUntilDestroyed) {
    Camera& first = MakeCamera();
    MakeCamera();
    EXPECT_EQ(engine_.mainCamera, &first);
    engine_.scene().Destroy(first.gameObject());
    // The destroyed camera is checked for after a frame has run. The second camera is still alive
    // but does not take over.
    RunFrames(1);
    EXPECT_EQ(engine_.mainCamera, nullptr);
}

}  // namespace
}  // namespace engine::testing
