/*
 * Follows an input script from text to effect: Parse refuses a bad line with its number and the
 * reason, CheckPresses compares press names with the buttons of a built scene, and Apply feeds one
 * frame's actions into the engine's input. The parsing tests need no engine. The others share a
 * fixture that builds the whole game scene but never runs an engine frame, so they read the input
 * state straight after Apply. Where a test spans several frames, it calls EndFrame itself between
 * them.
 */
#include "app/ScriptedInput.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "engine/core/Engine.h"
#include "platform/TempDir.h"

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

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptedInputErrors,
    ::testing::Values(BadLine{"10 jump\n", "line 1: unknown action 'jump'"},
                      BadLine{"10 tap 0.5 0.5\nx tap 1 1\n", "line 2"},
                      BadLine{"10 tap 1.5 0.2\n", "line 1: tap needs X and Y"},
                      BadLine{"# c\n\n5 press\n", "line 3: press needs a name"},
                      BadLine{"0 key escape\n", "line 1: frame must be"},
                      BadLine{"3 key escape extra\n", "line 1: unexpected 'extra'"},
                      BadLine{"1 tap 0 0\n2 key escpe\n", "line 2: unknown key 'escpe'"},
                      BadLine{"2 key enterr\n", "line 1: unknown key 'enterr'"},
                      BadLine{"4 screenshot a.jpg\n", "line 1: screenshot 'a.jpg'"},
                      BadLine{"4 screenshot png\n", "line 1: screenshot 'png'"},
                      BadLine{"4 screenshot out/.png\n", "line 1: screenshot"},
                      BadLine{"4 scroll 0.5 0.5\n", "line 1: scroll needs DY"},
                      BadLine{"4 scroll 0.5 0.5 0\n", "line 1: scroll needs DY"},
                      BadLine{"4 scroll 0.5 0.5 1.5\n", "line 1: scroll needs DY"},
                      BadLine{"4 scroll 0.5 0.5 101\n", "line 1: scroll needs DY"},
                      BadLine{"4 scroll 2 0.5 3\n", "line 1: scroll needs X and Y"},
                      BadLine{"4 drag 0.5 0.5 0.5\n", "line 1: drag needs X and Y"},
                      BadLine{"4 drag 0.5 0.5 0.5 0.1 0\n", "line 1: drag needs a number"},
                      BadLine{"4 drag 0.5 0.5 0.5 0.1 601\n", "line 1: drag needs a number"},
                      BadLine{"4 drag 0.5 0.5 0.5 0.1 5 6\n", "line 1: unexpected '6'"},
                      BadLine{"4 type \n", "line 1: type needs the text"},
                      BadLine{"4 type a\tb\n", "line 1: type takes printable text"}));

TEST(ScriptedInputTest, AcceptsEveryKindOfLine) {
    // Holds values at the edge of what is allowed: tap and drag coordinates of exactly 0 and 1,
    // and a drag of 600 frames. Parse has no scene to look in, so the name after press is not
    // checked here.
    EXPECT_NO_THROW(ScriptedInput::Parse(
        "1 tap 0 1\n2 press PlayButton\n3 key escape\n4 screenshot a.png\n5 key space\n6 key f1\n7 key a\n"
        "8 scroll 0.5 0.5 -3\n9 drag 0 0 1 1 600\n"));
}

// The whole game scene as the program builds it, before its first frame.
class ScriptedInputOnTheGame : public ::testing::Test {
protected:
    ScriptedInputOnTheGame() : engine_(Options(data_)) { BuildGameScene(engine_, GameConfig{}, false); }

    // Static because it runs in the constructor's initialiser list, before engine_ exists.
    static engine::EngineOptions Options(const platform::testing::TempDir& data) {
        engine::EngineOptions options;
        options.width = 180;
        options.height = 320;
        options.dataDir = data.Path().string();
        return options;
    }

    // Must stay declared before engine_: members are built in this order, and the engine's options
    // take their path from it. Destruction runs the other way, so the engine goes first.
    platform::testing::TempDir data_;
    engine::Engine engine_;
};

// CheckPresses looks the names up without pressing anything, so the frame numbers play no part and
// no screen has to be opened first.
TEST_F(ScriptedInputOnTheGame, PressesNameButtonsOfEveryScreenHiddenOrNot) {
    EXPECT_NO_THROW(
        ScriptedInput::Parse(
            "1 press PlayButton\n2 press Cube12\n3 press OurGameTile\n"
            "4 press StoreCloseButton\n5 press ConsentYesButton\n"
            "6 press PopUpYesButton\n7 press RatingLaterButton\n8 press HomeTab\n"
            "9 press SignInNameField\n10 press SignInOkButton\n11 press SignInCancelButton\n"
            "12 press SharePostButton\n13 press ShareCancelButton\n"
            "14 press LeaderboardButton\n15 press TrophiesBoardButton\n"
            "16 press FastShotBoardButton\n17 press LeaderboardCloseButton\n18 press ShareButton\n")
            .CheckPresses(engine_.scene()));
}

TEST_F(ScriptedInputOnTheGame, APressOfANameNoButtonHasIsRefusedNamingTheLine) {
    // A misspelling, an object that is a label rather than a button, and a name in the wrong case.
    for (const std::string name : {"PlayButon", "CoinLabel", "playbutton"}) {
        const ScriptedInput script = ScriptedInput::Parse("1 press PlayButton\n\n9 press " + name + "\n");
        try {
            script.CheckPresses(engine_.scene());
            FAIL() << "accepted " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("line 3: the game has no button named '" + name + "'"),
                      std::string::npos)
                << e.what();
        }
    }
}

// A drag holds the pointer down from its first frame to its last, moving it along the way; a wheel turn
// comes with the pointer where it is turned.
TEST_F(ScriptedInputOnTheGame, ADragAndAWheelTurnReachThePointer) {
    // The drag covers frames 3 to 6 and lets go on frame 7 at its end point; the wheel turns on
    // frame 9.
    const ScriptedInput script = ScriptedInput::Parse("3 drag 0.5 0.75 0.5 0.25 4\n9 scroll 0.25 0.5 -2\n");
    std::vector<float> heights;
    std::vector<bool> held;
    for (long long frame = 1; frame <= 9; ++frame) {
        script.Apply(frame, engine_);
        held.push_back(engine_.input.GetMouseButton(0));
        heights.push_back(engine_.input.mousePosition().y);
        if (frame == 9) {
            EXPECT_EQ(engine_.input.mouseScrollDelta(), -2.0f);
            // A quarter of the 180-pixel width is 45.
            EXPECT_FLOAT_EQ(engine_.input.mousePosition().x, 45.0f);
        }
        // Stands in for the end of Engine::Frame, which is not run here; the final check of the
        // wheel relies on it.
        engine_.input.EndFrame();
    }
    EXPECT_EQ(held, (std::vector<bool>{false, false, true, true, true, true, false, false, false}));
    // Output rows run down, screen points up: a quarter of the way down is three quarters up.
    EXPECT_FLOAT_EQ(heights[2], 80.0f);
    // Index 4 is frame 5, two of the drag's four steps along: halfway from 80 to 240 is 160. Index
    // 6 is frame 7, where the button is already up and the pointer has arrived.
    EXPECT_FLOAT_EQ(heights[4], 160.0f);
    EXPECT_FLOAT_EQ(heights[6], 240.0f);
    EXPECT_EQ(engine_.input.mouseScrollDelta(), 0.0f) << "a turn lasts its frame";
}

TEST_F(ScriptedInputOnTheGame, AKeyReachesTheGameUnderTheNameTheEngineGivesIt) {
    // The script writes the key with a capital, yet the game asks for it in lower case.
    ScriptedInput::Parse("1 key Escape\n").Apply(1, engine_);
    EXPECT_TRUE(engine_.input.GetKeyDown("escape"));
}

TEST_F(ScriptedInputOnTheGame, TypedTextKeepsItsInnerSpacesAndComesInOrderWithTheKeys) {
    // All three lines belong to frame 1, so a single Apply must queue them in script order. Spaces
    // before the text are dropped, while the double space inside and the one at the end stay.
    ScriptedInput::Parse("1 type   Ann  Example \n1 key backspace\n1 type é\n").Apply(1, engine_);
    const auto& edits = engine_.input.TextEdits();
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_TRUE(edits[0].typed);
    EXPECT_EQ(edits[0].value, "Ann  Example ");
    // For a key, `typed` is false and `value` holds the key's name instead of text.
    EXPECT_FALSE(edits[1].typed);
    EXPECT_EQ(edits[1].value, "backspace");
    EXPECT_EQ(edits[2].value, "é");
}

}  // namespace
}  // namespace app
