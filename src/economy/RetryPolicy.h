#pragma once

#include <algorithm>
#include <string>

namespace economy {

// How long to wait before trying a failed start-up step again: 1, 2, 4, 8 and then 15 seconds, so a
// short outage is over quickly and a long one does not flood the service.
struct RetryPolicy {
    static constexpr float kFirstDelay = 1.0f;
    static constexpr float kLongestDelay = 15.0f;

    static float Delay(int failedAttempts) {
        float delay = kFirstDelay;
        for (int i = 1; i < failedAttempts && delay < kLongestDelay; ++i) delay *= 2.0f;
        return std::min(delay, kLongestDelay);
    }

    // The line the loading overlay shows while it waits.
    static std::string Message(const std::string& what, float delay) {
        return what + " Trying again in " + std::to_string(static_cast<int>(delay + 0.5f)) + " s...";
    }
};

}  // namespace economy
