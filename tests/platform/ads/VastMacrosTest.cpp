/*
 * Checks that VastMacros fills an address's bracketed macros from the values it has been given,
 * percent-encoding them, and leaves the others untouched.
 */
#include "platform/ads/VastMacros.h"

#include <gtest/gtest.h>

namespace platform::ads {
namespace {

TEST(VastMacrosTest, FillsWhatItKnowsEncodedAndLeavesTheRest) {
    VastMacros macros;
    macros.errorCode = VastErrorCode::FileNotFound;
    // 3725.25 s is 1 h, 2 min and 5.25 s, hence 01:02:05.250 with each colon as %3A.
    macros.adPlayhead = 3725.25;
    macros.cacheBusting = "12345678";
    macros.timestamp = "2024-05-01T10:00:00.000Z";
    EXPECT_EQ(
        macros.Fill("http://t/e?c=[ERRORCODE]&p=[ADPLAYHEAD]&cb=[CACHEBUSTING]&ts=[TIMESTAMP]&x=[ASSETURI]"
                    "&again=[ERRORCODE]"),
        "http://t/e?c=401&p=01%3A02%3A05.250&cb=12345678&ts=2024-05-01T10%3A00%3A00.000Z&x=[ASSETURI]"
        "&again=401");
    EXPECT_EQ(VastMacros{}.Fill("http://t/e?c=[ERRORCODE]"), "http://t/e?c=[ERRORCODE]")
        << "no value: the macro stays for the server to read as unknown";
}

}  // namespace
}  // namespace platform::ads
