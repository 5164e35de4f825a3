/*
 * Limits each client with a token bucket: Take refills it by the time passed, then spends a token
 * and returns 0, or returns the whole seconds to wait.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace server {

int RateLimiter::Take(const std::string& client, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= kMaxClients) Forget(now);
    auto [it, added] = buckets_.try_emplace(client, Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!added) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        // A clock reading earlier than the last one adds nothing.
        bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, elapsed) * perSecond_);
        bucket.updated = now;
    }
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return 0;
    }
    // With 0.25 tokens and 0.5 per second, 1.5 seconds rounds up to 2.
    return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / perSecond_)));
}

// Clients whose bucket has filled up again lose nothing by being forgotten.
void RateLimiter::Forget(Clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
        return entry.second.tokens + elapsed * perSecond_ >= burst_;
    });
}

}  // namespace server
