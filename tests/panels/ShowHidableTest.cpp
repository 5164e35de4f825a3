/*
 * Pins down how a panel shows and hides: which states it passes, when objects switch on and off,
 * and in which order the change event, the hook and the callback come. All three write to one log,
 * so their order can be compared as a list. An instant change ends inside the call; an animated
 * one adds a runner component that waits for the animator and then finishes the change. Visibility
 * flips at the start of a show but at the end of a hide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "panels/InvalidOperation.h"
#include "panels/PanelFixture.h"
#include "panels/ShowHidable.h"
#include "panels/SimpleCoroutine.h"

namespace panels::testing {
namespace {

// Records the hooks and exposes the state setter, so the order of events can be read back.
class RecordingPanel : public engine::Cloneable<RecordingPanel, ShowHidable> {
public:
    // Must be set before the first show or hide, as the hooks write through it without a check.
    std::vector<std::string>* log = nullptr;
    void SetState(ShowState state) { SetCurrentShowState(state); }

protected:
    void OnShowCompleted() override { log->push_back("OnShowCompleted"); }
    void OnHideCompleted() override { log->push_back("OnHideCompleted"); }
};

std::string Name(ShowState state) {
    switch (state) {
        case ShowState::ShowAnimation:
            return "ShowAnimation";
        case ShowState::Show:
            return "Show";
        case ShowState::HideAnimation:
            return "HideAnimation";
        case ShowState::Hide:
            return "Hide";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

class ShowHidableTest : public PanelFixture {
protected:
    ShowHidableTest()
        : object_(HiddenObject("Panel")), companion_(engine_.scene().CreateObject("Companion")) {
        panel_ = &object_.AddComponent<RecordingPanel>();
        panel_->log = &log_;
        panel_->dependObjects = {&companion_};
        // Switched off so that the first show has something to turn on; left active, it would pass
        // the check even if the panel ignored it.
        companion_.SetActive(false);
        panel_->SubscribeShowStateChanged([this](IShowHideable& sender, bool visible) {
            EXPECT_EQ(&sender, panel_);
            // A handler still sees the state from before the change.
            log_.push_back(std::string("changed ") + (visible ? "true" : "false") + " in " +
                           Name(sender.CurrentShowState()));
        });
    }

    IShowHideable::Completed Callback() {
        return [this] { log_.emplace_back("completed"); };
    }
    // Counts the components that wait for an animated transition: 1 while one runs, 0 for an
    // instant change or once the wait is over.
    int Runners() const {
        return static_cast<int>(object_.GetComponentsInChildren<SimpleCoroutine>(true).size());
    }

    engine::GameObject& object_;
    engine::GameObject& companion_;
    RecordingPanel* panel_;
    std::vector<std::string> log_;
};

TEST_F(ShowHidableTest, InstantShowAndHideFinishInsideTheCall) {
    // Two ways into the instant path: animation asked for with no animator, and an animator
    // present but animation not asked for. The pass without one comes first because an added
    // animator stays on the object.
    for (bool withAnimator : {false, true}) {
        SCOPED_TRACE(withAnimator ? "animator present, animate false" : "no animator, animate true");
        if (withAnimator) panel_->anim = &AddTransitions(object_, 0.5f);
        log_.clear();
        panel_->Show(!withAnimator, Callback());
        EXPECT_EQ(log_, (std::vector<std::string>{"changed true in Hide", "OnShowCompleted", "completed"}));
        EXPECT_EQ(panel_->CurrentShowState(), ShowState::Show);
        EXPECT_TRUE(panel_->Showing());
        EXPECT_TRUE(companion_.ActiveSelf());

        log_.clear();
        panel_->Hide(!withAnimator, Callback());
        // The instant hide does not call OnHideCompleted.
        EXPECT_EQ(log_, (std::vector<std::string>{"changed false in HideAnimation", "completed"}));
        EXPECT_EQ(panel_->CurrentShowState(), ShowState::Hide);
        EXPECT_FALSE(object_.ActiveSelf());
        EXPECT_FALSE(companion_.ActiveSelf());
        EXPECT_EQ(Runners(), 0);
    }
}

TEST_F(ShowHidableTest, AnimatedShowEndsOnTheFrameTheStateReachesNinetyNinePercent) {
    panel_->anim = &AddTransitions(object_, 1.0f);
    panel_->Show(true, Callback());
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::ShowAnimation);
    EXPECT_TRUE(companion_.ActiveSelf());
    EXPECT_EQ(panel_->anim->CurrentStateHash(), ShowHidable::SHOW_HASH);
    EXPECT_EQ(Runners(), 1);

    RunFrames(59);  // normalised time 59/60 = 0.983
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::ShowAnimation);
    // The event was raised when the transition started; the hook and the callback wait for its
    // end.
    EXPECT_EQ(log_, (std::vector<std::string>{"changed true in Hide"}));
    RunFrames(1);  // 60/60
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::Show);
    EXPECT_EQ(log_, (std::vector<std::string>{"changed true in Hide", "OnShowCompleted", "completed"}));
    EXPECT_EQ(Runners(), 0) << "the runner removes itself once the transition has ended";
}

TEST_F(ShowHidableTest, AnimatedHideKeepsThePanelAndCompanionsVisibleUntilItEnds) {
    panel_->anim = &AddTransitions(object_, 0.25f);
    panel_->Show(false, nullptr);
    log_.clear();
    panel_->Hide(true, Callback());
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::HideAnimation);
    EXPECT_EQ(panel_->anim->CurrentStateHash(), ShowHidable::HIDE_HASH);
    // 0.25 s is 15 frames. After 14 the normalised time is 14/15 = 0.933, below the 0.99 limit,
    // and one more frame takes it to 1.
    RunFrames(14);
    EXPECT_TRUE(object_.ActiveSelf());
    EXPECT_TRUE(companion_.ActiveSelf());
    EXPECT_TRUE(log_.empty());
    RunFrames(1);
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::Hide);
    EXPECT_FALSE(companion_.ActiveSelf());
    // The animated hide does call OnHideCompleted, so work placed in that hook runs on this path
    // but not after an instant hide.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"changed false in HideAnimation", "OnHideCompleted", "completed"}));
    EXPECT_EQ(Runners(), 0);
}

TEST_F(ShowHidableTest, TransitionsRunWhileTheGameClockIsStopped) {
    panel_->anim = &AddTransitions(object_, 0.25f);
    // On scaled time the animator would stand still here and the panel would stay in
    // ShowAnimation.
    engine_.time.timeScale = 0.0f;
    panel_->Show(true, nullptr);
    RunFrames(16);
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::Show);
}

TEST_F(ShowHidableTest, ShowingAVisiblePanelOrHidingAHiddenOneFailsAndChangesNothing) {
    try {
        // A try block is used because the empty text of the error is checked as well as its type.
        panel_->Hide(false, Callback());
        FAIL() << "hiding a hidden panel must fail";
    } catch (const InvalidOperation& error) {
        EXPECT_STREQ(error.what(), "");
    }
    EXPECT_THROW(panel_->Exit(), InvalidOperation);
    panel_->anim = &AddTransitions(object_, 1.0f);
    panel_->Show(true, Callback());
    log_.clear();
    // A show in progress already counts as visible. The refused call must leave the running wait
    // alone and drop its own callback, hence a single completed after the 60 frames.
    EXPECT_THROW(panel_->Show(false, Callback()), InvalidOperation);
    EXPECT_EQ(panel_->CurrentShowState(), ShowState::ShowAnimation);
    RunFrames(60);
    EXPECT_EQ(log_, (std::vector<std::string>{"OnShowCompleted", "completed"}))
        << "only the first show completes";
}

TEST_F(ShowHidableTest, APanelActiveInTheSceneReportsShowingWithStateHide) {
    engine::GameObject& object = engine_.scene().CreateObject("Open");
    auto& panel = object.AddComponent<ShowHidable>();
    // Visibility follows the object's active flag while the state still holds its starting value.
    // The flag decides what is allowed, so Show is refused and Hide accepted although the state
    // says Hide.
    EXPECT_TRUE(panel.Showing());
    EXPECT_EQ(panel.CurrentShowState(), ShowState::Hide);
    EXPECT_THROW(panel.Show(false, nullptr), InvalidOperation);
    panel.Hide(false, nullptr);
    EXPECT_FALSE(object.ActiveSelf());
}

TEST_F(ShowHidableTest, WritingTheStateItHoldsRaisesNoEventAndHideAnimationKeepsVisibility) {
    panel_->SetState(ShowState::Hide);
    EXPECT_TRUE(log_.empty());
    // HideAnimation neither switches the object nor raises the event, so entering it from Hide
    // leaves the panel hidden. The next event then reports it as the state before the change.
    panel_->SetState(ShowState::HideAnimation);
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(object_.ActiveSelf());
    panel_->SetState(ShowState::Show);
    EXPECT_EQ(log_, (std::vector<std::string>{"changed true in HideAnimation"}));
}

TEST_F(ShowHidableTest, AnInstantHideDuringTheShowTransitionAbandonsTheShowWait) {
    panel_->anim = &AddTransitions(object_, 0.5f);
    bool shown = false;
    panel_->Show(true, [&] { shown = true; });
    RunFrames(5);
    panel_->Hide(false, nullptr);
    // Switched on again so that a wait left over from the show would get frames in which to
    // finish. The 60 frames are twice the 0.5 s transition.
    object_.SetActive(true);
    RunFrames(60);
    EXPECT_FALSE(shown);
}

TEST_F(ShowHidableTest, UnsubscribedHandlersAreNotCalledAndMissingCompanionsAreSkipped) {
    int calls = 0;
    const auto token = panel_->SubscribeShowStateChanged([&](IShowHideable&, bool) { ++calls; });
    panel_->Show(false, nullptr);
    panel_->UnsubscribeShowStateChanged(token);
    // The destroyed companion is still listed in dependObjects, so the hide has to pass over it.
    engine_.scene().Destroy(companion_);
    panel_->Hide(false, nullptr);
    // The show is counted; the hide, which comes after unsubscribing, is not.
    EXPECT_EQ(calls, 1);
}

TEST(ShowHidableHashes, ComeFromTheAnimatorNameHash) {
    // The literal pins the value itself. Comparing with StringToHash alone would still pass if the
    // constant and the function changed together.
    EXPECT_EQ(ShowHidable::SHOW_HASH, 695479900);
    EXPECT_EQ(ShowHidable::SHOW_HASH, engine::Animator::StringToHash("Show"));
    EXPECT_EQ(ShowHidable::HIDE_HASH, engine::Animator::StringToHash("Hide"));
}

}  // namespace
}  // namespace panels::testing
