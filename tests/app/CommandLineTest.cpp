/*
 * Checks how CommandLine reads the values of --size, --seed and --screenshot. ParseOption builds
 * an argument list like the one main receives and passes it to Parse, which returns nothing when
 * the program may go on and an exit status when it must stop. The parameterised suites feed it bad
 * values and expect both the usage status and a message on standard error that tells the user
 * which option or form was wrong.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {
namespace {

std::optional<int> ParseOption(CommandLine& options, std::string option, std::string value) {
    std::vector<std::string> args{"pillarhop", "--headless", std::move(option), std::move(value)};
    std::vector<char*> argv;
    argv.reserve(args.size());
    // The pointers lead into the strings of args, so they are taken only once that list is
    // complete, and args has to outlive the call to Parse.
    for (std::string& a : args) argv.push_back(a.data());
    return options.Parse(static_cast<int>(argv.size()), argv.data());
}

std::optional<int> ParseSize(CommandLine& options, std::string size) {
    return ParseOption(options, "--size", std::move(size));
}

class BadSize : public ::testing::TestWithParam<std::string> {};

TEST_P(BadSize, StopsWithTheUsageStatus) {
    CommandLine options;
    testing::internal::CaptureStderr();
    const std::optional<int> exit = ParseSize(options, GetParam());
    // This also ends the capture, so that failures reported by the expectations below reach the
    // test log.
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, CommandLine::kUsageError);
    EXPECT_NE(message.find("--size"), std::string::npos) << message;
    EXPECT_NE(message.find("WIDTHxHEIGHT"), std::string::npos) << message;
}

// 8193 is one past the largest side allowed, and 99999999999 does not fit an int and must not wrap
// round to a size that does. A sign, a space or a fraction is refused even where the standard
// number parsers would accept it or stop early.
INSTANTIATE_TEST_SUITE_P(Values, BadSize,
                         ::testing::Values("", "720", "720x", "x1280", "720x1280x2", "0x1280", "720x0",
                                           "-720x1280", "720x-1280", "+720x1280", "720 x1280", "7.5x1280",
                                           "8193x1280", "720x99999999999", "wide"));

TEST(CommandLineTest, SizeIsReadAsWidthAndHeight) {
    CommandLine options;
    EXPECT_EQ(ParseSize(options, "648x1152"), std::nullopt);
    EXPECT_EQ(options.width, 648);
    EXPECT_EQ(options.height, 1152);
    CommandLine largest;
    // The limit of 8192 is itself allowed, and a capital X separates the sides as well.
    EXPECT_EQ(ParseSize(largest, "8192X8192"), std::nullopt);
    EXPECT_EQ(largest.width, 8192);
}

class BadSeed : public ::testing::TestWithParam<std::string> {};

// A seed read as another number would repeat a different run than the one asked for.
TEST_P(BadSeed, StopsWithTheUsageStatus) {
    CommandLine options;
    testing::internal::CaptureStderr();
    const std::optional<int> exit = ParseOption(options, "--seed", GetParam());
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, CommandLine::kUsageError);
    EXPECT_NE(message.find("--seed"), std::string::npos) << message;
}

// 18446744073709551616 is 2^64, one more than a seed can hold. A lenient parser would wrap -1
// round to the largest seed and read 1e3 as 1.
INSTANTIATE_TEST_SUITE_P(Values, BadSeed,
                         ::testing::Values("-1", "18446744073709551616", "99999999999999999999999", "", "7x",
                                           "+7", " 7", "1e3", "seven"));

TEST(CommandLineTest, SeedTakesTheWhole64BitRange) {
    // The last value is 2^64 - 1, which a signed 64-bit number could not hold.
    for (const auto& [text, seed] : std::vector<std::pair<std::string, std::uint64_t>>{
             {"0", 0}, {"7", 7}, {"18446744073709551615", 18446744073709551615u}}) {
        // A new object for each value, so a seed left from the pass before cannot be taken for
        // this one.
        CommandLine options;
        EXPECT_EQ(ParseOption(options, "--seed", text), std::nullopt) << text;
        EXPECT_EQ(options.seed, seed) << text;
    }
}

class BadScreenshot : public ::testing::TestWithParam<std::string> {};

TEST_P(BadScreenshot, StopsWithTheUsageStatus) {
    CommandLine options;
    testing::internal::CaptureStderr();
    const std::optional<int> exit = ParseOption(options, "--screenshot", GetParam());
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, CommandLine::kUsageError);
    EXPECT_NE(message.find(".png"), std::string::npos) << message;
}

// The value has to end in .png in lower case with a name in front: out/.png has no name, and
// shot.png/ ends in a slash.
INSTANTIATE_TEST_SUITE_P(Values, BadScreenshot,
                         ::testing::Values("shot.jpg", "shot", "png", ".png", "out/.png", "shot.png/",
                                           "shot.PNG"));

TEST(CommandLineTest, NoSizeLeavesTheDefault) {
    CommandLine options;
    char name[] = "pillarhop";
    char* argv[] = {name};
    EXPECT_EQ(options.Parse(1, argv), std::nullopt);
    // Zero stands for no size given; it cannot be confused with a chosen one, since --size refuses
    // a zero side.
    EXPECT_EQ(options.width, 0);
    EXPECT_EQ(options.height, 0);
}

}  // namespace
}  // namespace app
