#pragma once

namespace engine {

// The standard easing curves (Robert Penner's equations), mapping progress 0..1 to an eased 0..1.
// Every curve starts at 0 and ends at 1; the Back curves leave that range on the way (OutBack overshoots
// the end, InBack dips below the start, by the classic amount s = 1.70158) and so do the Elastic ones.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    InBounce,
    OutBounce,
};

// Progress `t` outside 0..1 is clamped first, so callers may pass a raw elapsed / duration.
float EaseEvaluate(Ease ease, float t);

}  // namespace engine
