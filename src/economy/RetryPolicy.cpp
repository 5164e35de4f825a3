/*
 * Decides whether a failing step is tried again, logs the reason when it is not, and then also
 * ends a headless run.
 */
#include "economy/RetryPolicy.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/common/ServiceError.h"

namespace economy {

bool RetryPolicy::GiveUp(engine::Engine& engine, const std::string& what, int failedAttempts,
                         const platform::ServiceError& error) {
    const bool headless = engine.options().headless;
    // Without a permanent error, a run that is not headless retries without limit; a headless one
    // retries after failure 7 and stops at 8.
    if (!error.Permanent() && !(headless && failedAttempts >= kHeadlessAttempts)) return false;
    const std::string reason = error.Permanent() ? "its store cannot be opened"
                                                 : std::to_string(failedAttempts) + " failures in a row";
    engine::LogError(what + " Giving up (" + reason + "): " + error.ErrorMessage);
    if (headless) engine.Quit(kGaveUpStatus);
    return true;
}

}  // namespace economy
