#include "app/ScriptedInput.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace app {
namespace {

struct BadLine {
    std::string script;
    std::string expected;
    friend void PrintTo(const BadLine& b, std::ostream* os) { *os << b.script; }
};

class ScriptedInputErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptedInputErrors, NameTheLine) {
    try {
        ScriptedInput::Parse(GetParam().script);
        FAIL() << "accepted: " << GetParam().script;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ScriptedInputErrors,
                         ::testing::Values(BadLine{"10 jump\n", "line 1: unknown action 'jump'"},
                                           BadLine{"10 tap 0.5 0.5\nx tap 1 1\n", "line 2"},
                                           BadLine{"10 tap 1.5 0.2\n", "line 1: tap needs X and Y"},
                                           BadLine{"# c\n\n5 press\n", "line 3: press needs a name"},
                                           BadLine{"0 key escape\n", "line 1: frame must be"},
                                           BadLine{"3 key escape extra\n", "line 1: unexpected 'extra'"}));

TEST(ScriptedInputTest, AcceptsEveryKindOfLine) {
    EXPECT_NO_THROW(
        ScriptedInput::Parse("1 tap 0 1\n2 press PlayButton\n3 key escape\n4 screenshot a.png\n"));
}

}  // namespace
}  // namespace app
