#pragma once

#include <algorithm>
#include <string>

namespace engine {
class Engine;
}
namespace platform {
struct ServiceError;
}

namespace economy {

// How long to wait before trying a failed start-up step again: 1, 2, 4, 8 and then 15 seconds, so a
// short outage is over quickly and a long one does not flood the service.
struct RetryPolicy {
    static constexpr float kFirstDelay = 1.0f;
    static constexpr float kLongestDelay = 15.0f;
    // A headless run (the autoplay bot, a check) has nobody to wait for: the eighth failure in a row of
    // one step, after a minute of waiting (1 + 2 + 4 + 8 + 15 + 15 + 15 s), ends it.
    static constexpr int kHeadlessAttempts = 8;
    static constexpr int kGaveUpStatus = 1;

    static float Delay(int failedAttempts) {
        float delay = kFirstDelay;
        for (int i = 1; i < failedAttempts && delay < kLongestDelay; ++i) delay *= 2.0f;
        return std::min(delay, kLongestDelay);
    }

    // The line the loading overlay shows while it waits.
    static std::string Message(const std::string& what, float delay) {
        return what + " Trying again in " + std::to_string(static_cast<int>(delay + 0.5f)) + " s...";
    }
    // The line it shows once the step is given up.
    static std::string GaveUpMessage(const std::string& what) { return what + " Not trying again."; }

    // Whether the step `what`, failed `failedAttempts` times in a row and now with `error`, stops being
    // tried: its store will never open (a permanent error), or a headless run reached its bound. A
    // headless run then ends with kGaveUpStatus; both say why in the log.
    static bool GiveUp(engine::Engine& engine, const std::string& what, int failedAttempts,
                       const platform::ServiceError& error);
};

}  // namespace economy
