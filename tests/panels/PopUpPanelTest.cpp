/*
 * Checks how pop-ups turn a view model into labels and button slots, and how a click becomes an
 * answer. A template fixture builds the parts common to both pop-up types, and small fixtures on
 * top of it add the title part or a third slot. Showing writes the model first and then starts a
 * transition of 0.25 s, which is 15 frames; a click starts the hide and then reports the answer.
 * Tests that need a transition to be over run those 15 frames.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "panels/ConfirmBuyPopUp.h"
#include "panels/InvalidOperation.h"
#include "panels/PanelFixture.h"
#include "panels/PopUpPanel.h"

namespace panels::testing {
namespace {

// A pop-up laid out as the scene does: labels, button slots (each with a handler of its own, like a
// click sound) and a short show/hide transition.
template <class Panel>
class PopUpTest : public PanelFixture {
protected:
    // The title part is left to the derived fixtures because its type differs: a Text for
    // PopUpPanel, an Image for ConfirmBuyPopUp.
    explicit PopUpTest(int slots = 2) : object_(HiddenObject("PopUp")) {
        panel_ = &object_.AddComponent<Panel>();
        panel_->anim = &AddTransitions(object_, 0.25f);
        panel_->_messageTxt =
            &engine_.scene().CreateObject("Message", &object_).template AddComponent<engine::Text>();
        for (int i = 0; i < slots; ++i) {
            auto& button = engine_.scene()
                               .CreateObject("Slot" + std::to_string(i), &object_)
                               .template AddComponent<engine::Button>();
            // Set before the panel is first shown, so the panel has to add its handler to this
            // one. If it replaced it, the count would stay at 0.
            button.onClick = [this] { ++sceneClicks_; };
            panel_->_buttons.push_back(&button);
        }
    }

    // Calls the handler straight, without looking at whether the slot is active or the panel is
    // leaving, so a test can press at moments when a press should have no effect.
    void Click(int slot) { panel_->_buttons[static_cast<std::size_t>(slot)]->onClick(); }
    bool SlotActive(int slot) const {
        return panel_->_buttons[static_cast<std::size_t>(slot)]->gameObject().ActiveSelf();
    }

    engine::GameObject& object_;
    Panel* panel_;
    int sceneClicks_ = 0;
};

class PopUpPanelTest : public PopUpTest<PopUpPanel> {
protected:
    PopUpPanelTest() {
        panel_->_titleTxt = &engine_.scene().CreateObject("Title", &object_).AddComponent<engine::Text>();
    }
};

class ConfirmBuyPopUpTest : public PopUpTest<ConfirmBuyPopUp> {
protected:
    ConfirmBuyPopUpTest() {
        panel_->_titleTxt = &engine_.scene().CreateObject("Picture", &object_).AddComponent<engine::Image>();
    }
};

// Sets no title part, so its test also runs a panel without one.
class ThreeSlotPopUpTest : public PopUpTest<PopUpPanel> {
protected:
    ThreeSlotPopUpTest() : PopUpTest(3) {}
};

TEST_F(PopUpPanelTest, InformationWithoutCallbackHidesOnOkAndCallsNothing) {
    panel_->ShowAsInfo("Advertisement", "Ads Not Ready....Please Try Again Later", nullptr);
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::ShowAnimation);
    EXPECT_EQ(panel_->_titleTxt->text, "Advertisement");
    EXPECT_EQ(panel_->_messageTxt->text, "Ads Not Ready....Please Try Again Later");
    // One button on two slots: slot 0 is used and slot 1 is switched off.
    ASSERT_EQ(panel_->MViewModel().Buttons.size(), 1u);
    EXPECT_EQ(panel_->MViewModel().Buttons[0].Title, "Ok");
    EXPECT_TRUE(SlotActive(0));
    EXPECT_FALSE(SlotActive(1));
    RunFrames(15);
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::Show);

    Click(0);
    EXPECT_EQ(sceneClicks_, 1) << "the handler wired in the scene stays";
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::HideAnimation);
    RunFrames(15);
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::Hide);
    EXPECT_FALSE(object_.ActiveSelf());
}

TEST_F(PopUpPanelTest, InformationCallsItsCloseCallbackWithoutArgument) {
    int closed = 0;
    panel_->ShowAsInfo("Title", "Message", [&] { ++closed; });
    // The click comes while the show transition is still running, and it counts all the same.
    Click(0);
    EXPECT_EQ(closed, 1);
}

TEST_F(ConfirmBuyPopUpTest, EachAnswerIsReportedAtOnceWhileThePopUpIsStillLeaving) {
    // Slot 0 is Later and answers false, slot 1 is Buy and answers true. Both cases use the same
    // panel, so the first must end fully hidden or the second show would be refused.
    const struct {
        int slot;
        bool expected;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        std::vector<bool> answers;
        std::vector<ShowState> statesAtAnswer;
        panel_->ShowAsConfirmation(nullptr, "250", [&](bool buy) {
            answers.push_back(buy);
            statesAtAnswer.push_back(panel_->CurrentShowState());
        });
        EXPECT_EQ(panel_->_messageTxt->text, "250");
        EXPECT_EQ(panel_->MViewModel().Buttons[0].Title, "Later");
        EXPECT_EQ(panel_->MViewModel().Buttons[1].Title, "Buy");
        RunFrames(15);
        Click(c.slot);
        Click(c.slot);  // a second click while it leaves does not answer again
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
        // The hide has begun before the callback runs, so a callback that reads the state sees
        // HideAnimation and not Show.
        EXPECT_EQ(statesAtAnswer, std::vector<ShowState>{ShowState::HideAnimation});
        RunFrames(15);
        EXPECT_EQ(panel_->CurrentShowState(), ShowState::Hide);
    }
}

TEST_F(ConfirmBuyPopUpTest, InformationAnswersTrueAndTheCloseControlHidesWithoutAnswer) {
    std::vector<bool> answers;
    panel_->ShowAsInfo(nullptr, "Owned", [&](bool ok) { answers.push_back(ok); });
    // Leaves without calling the callback, so only the later click adds an answer. The 15 frames
    // that follow are needed because a panel still on its way out counts as visible and cannot be
    // shown again.
    panel_->hidebutton();
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::HideAnimation);
    RunFrames(15);
    panel_->ShowAsInfo(nullptr, "Owned", [&](bool ok) { answers.push_back(ok); });
    Click(0);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(PopUpPanelTest, AModelThatDoesNotFitFailsAndLeavesThePanelAsItWas) {
    panel_->ShowAsInfo("Before", "Kept", nullptr);
    RunFrames(15);
    // Three buttons for two slots. The count is checked before anything is written, so title,
    // model, slots and state keep the values of the first show.
    PopUpPanel::ViewModel tooMany{"After", "Lost", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}}};
    try {
        panel_->SetMViewModel(tooMany);
        // FAIL returns from the test and does not throw, so the catch sees only the panel's own
        // error. A try block is used because the text is checked as well as the type.
        FAIL() << "three buttons on two slots must fail";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Too Many Buttons");
    }
    EXPECT_EQ(panel_->_titleTxt->text, "Before");
    EXPECT_EQ(panel_->MViewModel().Title, "Before");
    EXPECT_TRUE(SlotActive(0));
    EXPECT_FALSE(SlotActive(1));
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::Show);
}

TEST_F(PopUpPanelTest, OpeningAVisiblePopUpReplacesItsContentThenFails) {
    std::vector<bool> answers;
    panel_->ShowAsInfo("First", "One", nullptr);
    // The new model is written before the show is refused, so the panel stays open with the second
    // content and working handlers. A caller that catches the error has to reckon with the changed
    // content.
    EXPECT_THROW(panel_->ShowAsConfirmation("Second", "Two", [&](bool yes) { answers.push_back(yes); }),
                 InvalidOperation);
    EXPECT_EQ(panel_->_titleTxt->text, "Second");
    EXPECT_TRUE(SlotActive(1));
    // The first click answers true and starts the hide. The second falls into the hide and is not
    // answered, yet the scene's handler counts both.
    Click(1);
    Click(0);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(sceneClicks_, 2);
}

TEST_F(PopUpPanelTest, ANewModelReplacesTheHandlersOfTheOldOne) {
    std::vector<std::string> calls;
    panel_->ShowAsConfirmation("Q", "?", [&](bool yes) { calls.emplace_back(yes ? "old yes" : "old no"); });
    // The instant hide frees the panel for a second show without running a frame.
    panel_->Hide(false, nullptr);
    panel_->ShowAsConfirmation("Q", "?", [&](bool yes) { calls.emplace_back(yes ? "new yes" : "new no"); });
    Click(1);
    EXPECT_EQ(calls, std::vector<std::string>{"new yes"});
    // One count after two models: the scene's handler is kept once and not added again with the
    // new model.
    EXPECT_EQ(sceneClicks_, 1);
}

TEST_F(ThreeSlotPopUpTest, SlotsBeyondTheModelAreSwitchedOff) {
    panel_->ShowAsInfo("Info", "Text", nullptr);
    EXPECT_TRUE(SlotActive(0));
    EXPECT_FALSE(SlotActive(1));
    EXPECT_FALSE(SlotActive(2));
    panel_->Hide(false, nullptr);
    // An empty button list is valid and switches off slot 0 too, even while the panel is hidden.
    panel_->SetMViewModel({"Nothing", "to press", {}});
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(SlotActive(i));
}

}  // namespace
}  // namespace panels::testing
