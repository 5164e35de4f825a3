/*
 * Drives a limiter of two requests a second and a burst of three with times passed in by hand, so
 * refilling is checked without sleeping.
 */
#include "server/RateLimiter.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(RateLimiter, ABurstIsAllowedThenTheRateRefillsItPerClient) {
    RateLimiter limiter(2, 3);
    const auto start = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a", start), 0) << i;
    // A refused call returns a nonzero wait: the next request is half a second off, and the result
    // is 1.
    EXPECT_EQ(limiter.Take("a", start), 1);
    EXPECT_EQ(limiter.Take("b", start), 0) << "each client has its own bucket";
    EXPECT_EQ(limiter.Take("a", start + std::chrono::milliseconds(500)), 0)
        << "two a second: one back in half";
    EXPECT_EQ(limiter.Take("a", start + std::chrono::milliseconds(500)), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limiter.Take("a", start + std::chrono::hours(1)), 0) << "refilled to the burst";
    EXPECT_NE(limiter.Take("a", start + std::chrono::hours(1)), 0) << "never beyond it";
}

}  // namespace
}  // namespace server
