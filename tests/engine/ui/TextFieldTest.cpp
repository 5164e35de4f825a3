/*
 * Drives two text fields on one canvas through the engine's real input queue and checks their
 * value, caret, focus and submit callback. The fixture builds both fields and draws a frame, then
 * a test focuses a field, queues edits with Type and reads the result after the single frame that
 * Type runs. Focus is shared state held by the UI system, so focusing one field takes it from the
 * other.
 */
#include "engine/ui/TextField.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

namespace engine::testing {
namespace {

class TextFieldTest : public ::testing::Test {
protected:
    TextFieldTest() : engine_(Options()) {
        Scene& scene = engine_.scene();
        GameObject& canvas = MakeCanvas(scene, "Canvas");
        // The centres lie 200 units apart and the panels are 80 high, so the two fields never
        // overlap.
        first_ = &MakePanel(scene, canvas, "First", UiLayout::Centered({400.0f, 80.0f}, {0.0f, 100.0f}))
                      .AddComponent<TextField>();
        second_ = &MakePanel(scene, canvas, "Second", UiLayout::Centered({400.0f, 80.0f}, {0.0f, -100.0f}))
                       .AddComponent<TextField>();
        engine_.Frame(kFrame, true);
    }

    static EngineOptions Options() {
        EngineOptions options;
        options.width = 180;
        options.height = 320;
        return options;
    }

    // One frame, drawn, with the given typing.
    void Type(const std::vector<Input::TextEdit>& edits) {
        // Text and key presses go into the same input object in list order before the frame runs,
        // so the field meets them all in one frame.
        for (const auto& edit : edits) {
            if (edit.typed) {
                engine_.input.PushText(edit.value);
            } else {
                engine_.input.PushKeyDown(edit.value);
            }
        }
        engine_.Frame(kFrame, true);
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    Engine engine_;
    TextField* first_ = nullptr;
    TextField* second_ = nullptr;
};

TEST_F(TextFieldTest, OnlyTheFocusedFieldTakesTypingAndOneFieldHasTheFocus) {
    Type({{true, "lost"}});
    EXPECT_EQ(first_->Value(), "") << "no field has the focus yet";

    first_->Focus();
    Type({{true, "ab"}, {false, "backspace"}, {true, "c"}});
    EXPECT_EQ(first_->Value(), "ac") << "edits of one frame land in their order";

    // Focus moves without a frame in between, so the first field must have let go by the next
    // line.
    second_->Focus();
    EXPECT_FALSE(first_->IsFocused());
    Type({{true, "x"}});
    EXPECT_EQ(first_->Value(), "ac");
    EXPECT_EQ(second_->Value(), "x");

    second_->gameObject().SetActive(false);
    EXPECT_EQ(engine_.ui().Focused(), nullptr) << "a hidden field lets the focus go";
    Type({{true, "y"}});
    EXPECT_EQ(second_->Value(), "x");
}

TEST_F(TextFieldTest, TakesPrintableCharactersUpToItsLimitAndEditsWholeCharacters) {
    struct Case {
        // Names the case in a failure message, since all cases run in one loop.
        std::string what;
        // Zero means no limit: the cases with 0 keep all their valid characters.
        int limit;
        std::vector<Input::TextEdit> edits;
        std::string value;
        // A byte offset into the UTF-8 value, not a character count: three accented letters of two
        // bytes put it at 6.
        std::size_t caret;
    };
    // The broken UTF-8 case splits the two bytes of one letter over two pushes; the halves are not
    // joined, so just "a" and "z" remain. With limit 2, "ab" less one character leaves "a", then
    // "c" fits and "d" is dropped. Stepping left over a two-byte letter takes the caret from 2 to
    // 0, so "x" lands in front and the caret ends at 1.
    const std::vector<Case> cases = {
        {"control characters dropped", 0, {{true, "a\tb\nc\x7f"}}, "abc", 3},
        {"broken UTF-8 dropped", 0, {{true, "a\xc3"}, {true, "\xa9z"}}, "az", 2},
        {"limit counts characters", 3, {{true, "éèêë"}}, "éèê", 6},
        {"limit holds after edits", 2, {{true, "ab"}, {false, "backspace"}, {true, "cd"}}, "ac", 2},
        {"backspace takes a whole character", 0, {{true, "aé"}, {false, "backspace"}}, "a", 1},
        {"left steps over a whole character", 0, {{true, "é"}, {false, "left"}, {true, "x"}}, "xé", 1},
        {"delete at the end does nothing", 0, {{true, "ab"}, {false, "delete"}}, "ab", 2},
        {"backspace at the start does nothing",
         0,
         {{true, "ab"}, {false, "home"}, {false, "backspace"}},
         "ab",
         0},
        {"right stops at the end",
         0,
         {{true, "a"}, {false, "right"}, {false, "right"}, {true, "b"}},
         "ab",
         2},
        {"other keys type nothing", 0, {{false, "space"}, {false, "a"}, {false, "escape"}}, "", 0},
    };
    for (const auto& c : cases) {
        // The same field serves all cases, so text left by the previous one must go first.
        first_->SetValue("");
        first_->characterLimit = c.limit;
        first_->Focus();
        Type(c.edits);
        EXPECT_EQ(first_->Value(), c.value) << c.what;
        EXPECT_EQ(first_->Caret(), c.caret) << c.what;
    }
}

TEST_F(TextFieldTest, ReturnSubmitsTheText) {
    std::string submitted;
    first_->onSubmit = [&submitted](const std::string& text) { submitted = text; };
    first_->Focus();
    // The callback has run by the end of this frame, and submitting leaves the text in the field.
    Type({{true, "Ann"}, {false, "return"}});
    EXPECT_EQ(submitted, "Ann");
    EXPECT_EQ(first_->Value(), "Ann");
}

}  // namespace
}  // namespace engine::testing
