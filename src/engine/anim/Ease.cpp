/*
 * Maps linear progress to eased progress with a closed formula per curve. EaseEvaluate clamps its
 * input before choosing one, so the formulas can rely on 0..1; the two bounce curves share a
 * helper.
 */
#include "engine/anim/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
// About 2.595; both halves of InOutBack use it, so they meet at 0.5 in the middle.
constexpr float kBackInOut = kBack * 1.525f;

// Four pieces of the same parabola, each shifted to its own low point. The added constants make
// neighbours meet: at t = 1 / 2.75 the first gives 1, and the second gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float EaseEvaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u / 2.0f;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InBack:
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
        }
        case Ease::InOutBack: {
            const float u = 2.0f * t;
            if (u < 1.0f) return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
            const float v = u - 2.0f;
            return (v * v * ((kBackInOut + 1.0f) * v + kBackInOut) + 2.0f) / 2.0f;
        }
        case Ease::OutElastic:
            // The exact ends matter: the formula only approaches them.
            if (t == 0.0f || t == 1.0f) return t;
            // A sine fading by powers of two around 1. At t = 1 it would still give about 1.0005,
            // hence the check above.
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
        case Ease::InBounce:
            // OutBounce turned around in both time and value, so the small bounces come first.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
    }
    // Reached only by a value outside the enumerators, which is treated as linear.
    return t;
}

}  // namespace engine
