#include "engine/net/PercentEncoding.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PercentEncodingTest, KeepsLettersDigitsAndWhatIsAskedForAndEncodesEveryOtherByte) {
    EXPECT_EQ(PercentEncode("Az09-_~"), "Az09-_~");
    // Dots are kept only when asked: ".." alone would climb out of a folder as a path segment.
    EXPECT_EQ(PercentEncode(".."), "%2E%2E");
    EXPECT_EQ(PercentEncode("v1.2", "."), "v1.2");
    EXPECT_EQ(PercentEncode("/tmp/my clip#1.mp4", "/."), "/tmp/my%20clip%231.mp4");
    EXPECT_EQ(PercentEncode("a/b?c&d=e"), "a%2Fb%3Fc%26d%3De");
    EXPECT_EQ(PercentEncode("\xC3\xA9\n"), "%C3%A9%0A");
}

}  // namespace
}  // namespace engine
