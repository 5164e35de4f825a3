/*
 * Checks the easing function as plain arithmetic, with no engine or clock: progress goes in, eased
 * progress comes out. One test holds the listed curves to their common end points, one compares
 * single points with values worked out from the usual formulas, and one scans the two back curves
 * for how far they leave the range.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Ease.h"

namespace engine {
namespace {

// Kept by hand: a curve missing here is not checked at its ends.
constexpr Ease kAll[] = {Ease::Linear,    Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,
                         Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic, Ease::InSine,
                         Ease::OutSine,   Ease::InOutSine,  Ease::InBack,     Ease::OutBack,
                         Ease::InOutBack, Ease::OutElastic, Ease::InBounce,   Ease::OutBounce};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (const Ease ease : kAll) {
        // Adds the curve's number to a failure message, since the loop would otherwise not tell
        // which curve failed.
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_FLOAT_EQ(EaseEvaluate(ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(EaseEvaluate(ease, 1.0f), 1.0f);
        // Progress past the ends is held at the ends.
        EXPECT_FLOAT_EQ(EaseEvaluate(ease, -0.5f), 0.0f);
        EXPECT_FLOAT_EQ(EaseEvaluate(ease, 1.5f), 1.0f);
    }
}

struct Known {
    Ease ease;
    float t;
    float value;
};

// InOutQuad shows both halves: 2 * 0.25^2 = 0.125 at 0.25, and 1 - 2 * 0.25^2 = 0.875 at 0.75. An
// In curve mirrors its Out curve, so at 0.5 the InBack and OutBack values add up to 1, as do the
// bounce values.
TEST(EaseTest, KnownValues) {
    const Known cases[] = {
        {Ease::Linear, 0.25f, 0.25f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710677f},  {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, -0.0876975f},   {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.5f, 1.015625f},
    };
    for (const Known& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EaseEvaluate(c.ease, c.t), c.value, 1e-5f) << "t = " << c.t;
    }
}

TEST(EaseTest, BackCurvesLeaveTheRangeTheClassicAmount) {
    float lowest = 1.0f;
    float highest = 0.0f;
    // Steps of 0.001 pass close enough to the extremes, near t = 0.42 for the dip and 0.58 for the
    // overshoot, for the tolerance of 0.002.
    for (int i = 0; i <= 1000; ++i) {
        lowest = std::min(lowest, EaseEvaluate(Ease::InBack, i / 1000.0f));
        highest = std::max(highest, EaseEvaluate(Ease::OutBack, i / 1000.0f));
    }
    // s = 1.70158 makes the dip and the overshoot 10 %.
    EXPECT_NEAR(lowest, -0.1f, 2e-3f);
    EXPECT_NEAR(highest, 1.1f, 2e-3f);
}

}  // namespace
}  // namespace engine
