/*
 * Plays sign-in and sharing through the real scene: a test calls the social service, which opens a
 * panel, then scripted typing and button presses answer it, and the service's callback stores the
 * outcome. Answers arrive while frames run, so a call is followed by Frames before its result is
 * read. The fixture keeps the engine, the service and the text field for the whole test, and
 * signedIn_ stays empty until a sign-in has been answered.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/ScriptedInput.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "panels/SignInPanel.h"
#include "platform/TempDir.h"

namespace app {
namespace {

// The whole game scene as the program builds it, its social provider asking through the game's panels,
// driven by scripted input as a headless run is.
class SocialPanels : public ::testing::Test {
protected:
    // Builds the scene first, since the pointers below are looked up in it, and ends with 30
    // frames so that a test starts from a settled scene. The lookups include inactive objects
    // because a closed panel is inactive; front() needs the name to exist.
    SocialPanels() : engine_(Options(data_)) {
        BuildGameScene(engine_, GameConfig{}, false);
        services_ = engine_.scene().Find("Services")->GetComponent<ServiceHost>()->services.get();
        field_ = engine_.scene()
                     .FindAllIncludingInactive("SignInNameText")
                     .front()
                     ->GetComponent<engine::TextField>();
        panel_ = engine_.scene()
                     .FindAllIncludingInactive("SignInPanel")
                     .front()
                     ->GetComponent<panels::SignInPanel>();
        Frames("");
    }

    static engine::EngineOptions Options(const platform::testing::TempDir& data) {
        engine::EngineOptions options;
        options.headless = true;
        options.width = 360;
        options.height = 640;
        options.dataDir = data.Path().string();
        return options;
    }

    // Runs the script's frames (numbered from the next frame on, 1 being the next) and a few more, drawn.
    void Frames(const std::string& script, int extra = 30) {
        // Button names are checked against the scene before a frame runs.
        const ScriptedInput input = ScriptedInput::Parse(script);
        input.CheckPresses(engine_.scene());
        long long last = 0;
        // Finds the highest frame number in the script. stoll reads the digits at the start of a
        // line and stops at the blank, so "1 type Bob", "2 press ..." and "3 type more" give 3,
        // and with the default extra 33 frames run. An empty script leaves 0 and runs the extra
        // frames alone. A line must start with its number, or stoll throws.
        for (std::size_t at = 0; at < script.size();) {
            const auto end = script.find('\n', at);
            last = std::max(last, std::stoll(script.substr(at)));
            at = end == std::string::npos ? script.size() : end + 1;
        }
        for (long long frame = 1; frame <= last + extra; ++frame) {
            // Input goes in before the frame is run, so a line numbered 1 already shows its effect
            // after one frame.
            input.Apply(frame, engine_);
            engine_.Frame(1.0f / 60.0f, true);
        }
    }
    // A name that is not in the scene counts as not visible, the same as an inactive object or one
    // under an inactive parent.
    bool Visible(const std::string& name) {
        const auto found = engine_.scene().FindAllIncludingInactive(name);
        return !found.empty() && found.front()->ActiveInHierarchy();
    }
    // Leaves the sign-in waiting with its panel open. A failed ASSERT returns from this helper
    // only, not from the test that called it.
    void StartSignIn() {
        services_->social->LogInWithReadPermissions(
            {"public_profile", "email"},
            [this](const platform::social::LoginResult& result) { signedIn_ = result; });
        Frames("");
        ASSERT_TRUE(Visible("SignInPanel"));
        ASSERT_TRUE(field_->IsFocused()) << "the field takes typing at once";
    }

    // Declared before engine_ because the constructor passes it to Options, and so also destroyed
    // after the engine that uses the folder.
    platform::testing::TempDir data_;
    engine::Engine engine_;
    Services* services_ = nullptr;
    engine::TextField* field_ = nullptr;
    panels::SignInPanel* panel_ = nullptr;
    std::optional<platform::social::LoginResult> signedIn_;
};

TEST_F(SocialPanels, TheNameFieldTakesTypingBackspaceAndCaretMovesThenSignsIn) {
    StartSignIn();
    struct Step {
        std::string line;
        std::string value;
        std::size_t caret;
    };
    // Each row builds on the text and caret left by the one before. The caret counts bytes of
    // UTF-8, not letters: typing é at 1 moves it to 3, and one step left returns to 1, over both
    // bytes. Delete then removes the whole letter. Backspace at 0 changes nothing.
    const std::vector<Step> steps = {
        {"type Ann Exampel", "Ann Exampel", 11}, {"key backspace", "Ann Exampe", 10},
        {"key backspace", "Ann Examp", 9},       {"type le", "Ann Example", 11},
        {"key left", "Ann Example", 10},         {"key home", "Ann Example", 0},
        {"key backspace", "Ann Example", 0},     {"key right", "Ann Example", 1},
        {"type é", "Aénn Example", 3},           {"key left", "Aénn Example", 1},
        {"key delete", "Ann Example", 1},        {"key end", "Ann Example", 11},
    };
    for (const auto& step : steps) {
        // No extra frames: one key or one typed text must take effect within its own frame.
        Frames("1 " + step.line + "\n", 0);
        EXPECT_EQ(field_->Value(), step.value) << step.line;
        EXPECT_EQ(field_->Caret(), step.caret) << step.line;
    }
    Frames("1 press SignInOkButton\n");
    ASSERT_TRUE(signedIn_);
    ASSERT_TRUE(signedIn_->error.empty()) << signedIn_->error;
    EXPECT_FALSE(Visible("SignInPanel"));
    EXPECT_FALSE(field_->IsFocused());

    std::optional<platform::social::GraphResult> me;
    services_->social->GraphGet("/me", [&me](const platform::social::GraphResult& result) { me = result; });
    Frames("");
    ASSERT_TRUE(me);
    EXPECT_EQ(me->dictionary.value("name", ""), "Ann Example");
}

TEST_F(SocialPanels, CancelAnswersCancelledAndTypingNoLongerLands) {
    StartSignIn();
    // The third line types after Cancel has closed the panel, so the field must still hold "Bob".
    Frames("1 type Bob\n2 press SignInCancelButton\n3 type more\n");
    ASSERT_TRUE(signedIn_);
    EXPECT_TRUE(signedIn_->cancelled);
    EXPECT_TRUE(signedIn_->error.empty());
    EXPECT_FALSE(signedIn_->accessToken);
    EXPECT_FALSE(services_->social->IsLoggedIn());
    EXPECT_FALSE(Visible("SignInPanel"));
    EXPECT_EQ(field_->Value(), "Bob");
}

TEST_F(SocialPanels, SignInWithNoNameAsksForOneAndWaits) {
    StartSignIn();
    // Typing and erasing one letter leaves the field empty after real input. OK then gives no
    // answer to the caller: the request stays open and the hint changes.
    Frames("1 type A\n2 key backspace\n3 press SignInOkButton\n");
    EXPECT_FALSE(signedIn_);
    EXPECT_TRUE(Visible("SignInPanel"));
    EXPECT_EQ(
        engine_.scene().FindAllIncludingInactive("SignInHint").front()->GetComponent<engine::Text>()->text,
        panels::SignInPanel::kNameNeeded);
    // The same request is finished here, with the return key instead of the OK button.
    Frames("1 press SignInNameField\n2 key home\n3 type Cy\n4 key return\n");
    ASSERT_TRUE(signedIn_);
    EXPECT_TRUE(signedIn_->accessToken) << signedIn_->error;
}

TEST_F(SocialPanels, TheSharePanelPostsOrCancelsWhatTheGameShares) {
    StartSignIn();
    Frames("1 type Dee\n2 press SignInOkButton\n");
    ASSERT_TRUE(signedIn_ && signedIn_->accessToken);
    // Runs the same share twice in one signed-in session. Posting must give a post id and
    // cancelled false, cancelling an empty id and cancelled true, so both checks follow from the
    // one flag.
    for (const auto& [button, posted] :
         {std::pair{"SharePostButton", true}, std::pair{"ShareCancelButton", false}}) {
        std::optional<platform::social::ShareResult> shared;
        services_->social->ShareLink(
            {"https://pillarhop.example/", "Pillar Hop", "Hop from pillar to pillar", ""},
            [&shared](const platform::social::ShareResult& result) { shared = result; });
        Frames("");
        ASSERT_TRUE(Visible("SharePanel")) << button;
        EXPECT_EQ(engine_.scene()
                      .FindAllIncludingInactive("ShareTitle")
                      .front()
                      ->GetComponent<engine::Text>()
                      ->text,
                  "Pillar Hop");
        Frames(std::string("1 press ") + button + "\n");
        ASSERT_TRUE(shared) << button;
        EXPECT_EQ(!shared->postId.empty(), posted) << button;
        EXPECT_EQ(shared->cancelled, !posted) << button;
        EXPECT_FALSE(Visible("SharePanel")) << button;
    }
}

}  // namespace
}  // namespace app
