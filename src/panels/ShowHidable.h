#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "panels/IShowHideable.h"

namespace engine {
class Animator;
}

namespace panels {

// Base of every overlay panel. Visibility is the activity of the panel's own object; the transition
// plays on `anim` (states "Show" and "Hide"), and its end is found by polling the animator once per
// frame on a runner attached to the panel, so no transition blocks the frame. Companion objects in
// `dependObjects` follow the panel's activity.
//
// Show on a visible panel and Hide on a hidden one throw InvalidOperation and change nothing. Without an
// animator (or with animate false) the transition completes inside the call.
class ShowHidable : public engine::Cloneable<ShowHidable, engine::Behaviour>, public IShowHideable {
public:
    // Animator state identifiers of "Show" and "Hide", through the animator's own name hash.
    static const int SHOW_HASH;
    static const int HIDE_HASH;
    // Normalised time from which a transition counts as ended.
    static constexpr float kTransitionEnd = 0.99f;

    engine::Animator* anim = nullptr;  // may be null: transitions are then instant
    std::vector<engine::ObjectRef> dependObjects;

    Token SubscribeShowStateChanged(ShowStateHandler handler) override;
    void UnsubscribeShowStateChanged(Token token) override;
    bool Showing() const override;
    ShowState CurrentShowState() const override { return currentShowState; }
    void Show(bool animate, Completed completed) override;
    void Hide(bool animate, Completed completed) override;
    // Hide with animation and no callback: the target of close controls.
    void Exit();

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void OnShowCompleted() {}
    virtual void OnHideCompleted() {}
    // Changes the object's activity; raises ShowStateChanged only when it really changed.
    void SetShowing(bool showing);
    // Activates on ShowAnimation/Show and deactivates on Hide before storing the new state, so a
    // ShowStateChanged handler still reads the previous state.
    void SetCurrentShowState(ShowState state);

private:
    // Polls the animator until `stateHash` has played to its end, then runs `done`.
    void WaitForTransition(int stateHash, Completed done);

    Event<IShowHideable&, bool> showStateChanged_;
    ShowState currentShowState = ShowState::Hide;
};

}  // namespace panels
