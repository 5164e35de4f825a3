#pragma once

#include <cstdint>

namespace engine {

// The frame clock. Game code reads it instead of the wall clock so that pausing (timeScale 0) and the
// headless virtual clock (exactly 1/60 s a frame) apply to everything alike.
struct Time {
    float deltaTime = 0.0f;          // scaled seconds of this frame
    float unscaledDeltaTime = 0.0f;  // real seconds of this frame
    float timeScale = 1.0f;          // 0 pauses physics, scaled waits and tweens
    float fixedDeltaTime = 0.02f;    // length of one physics step, scaled seconds
    float maximumDeltaTime = 0.1f;   // clamp for one frame, so a stall does not trigger a burst of steps
    double time = 0.0;               // scaled seconds since start
    double unscaledTime = 0.0;       // real seconds since start
    std::int64_t frameCount = 0;
    int targetFrameRate = -1;  // frames per second asked for; -1 runs as fast as vsync allows
};

}  // namespace engine
