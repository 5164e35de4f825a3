/*
 * Drives a panel through its four states. Show and Hide enter the animation state first, then
 * either finish in the same call or leave the end to a polling runner, which sets the final state
 * and calls the caller back. Activity changes and the raised event both go through
 * SetCurrentShowState.
 */
#include "panels/ShowHidable.h"

#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "panels/InvalidOperation.h"
#include "panels/SimpleCoroutine.h"

namespace panels {

const int ShowHidable::SHOW_HASH = engine::Animator::StringToHash("Show");
const int ShowHidable::HIDE_HASH = engine::Animator::StringToHash("Hide");

IShowHideable::Token ShowHidable::SubscribeShowStateChanged(ShowStateHandler handler) {
    return showStateChanged_.Subscribe(std::move(handler));
}

void ShowHidable::UnsubscribeShowStateChanged(Token token) { showStateChanged_.Unsubscribe(token); }

bool ShowHidable::Showing() const { return gameObject().ActiveSelf(); }

void ShowHidable::SetShowing(bool showing) {
    if (gameObject().ActiveSelf() == showing) return;
    gameObject().SetActive(showing);
    showStateChanged_.Raise(*this, showing);
}

void ShowHidable::SetCurrentShowState(ShowState state) {
    if (state == currentShowState) return;
    // HideAnimation matches neither branch, so the object stays active while it plays:
    // ShowAnimation, Show, HideAnimation, Hide gives active, active, active, inactive.
    const bool visibleState = state == ShowState::ShowAnimation || state == ShowState::Show;
    if (visibleState && !Showing()) {
        SetShowing(true);
    } else if (state == ShowState::Hide && Showing()) {
        SetShowing(false);
    }
    currentShowState = state;
}

void ShowHidable::WaitForTransition(int stateHash, Completed done) {
    engine::Animator* animator = anim;
    anim->Play(stateHash);
    SimpleCoroutine& runner = SimpleCoroutine::Create(gameObject().scene(), &gameObject(), true);
    runner.WaitUntil(
        [animator, stateHash] {
            // The hash must match as well, or the finished time of the state played before could
            // pass for the end of this one.
            return animator->CurrentStateHash() == stateHash && animator->NormalizedTime() >= kTransitionEnd;
        },
        std::move(done));
}

void ShowHidable::Show(bool animate, Completed completed) {
    if (Showing()) throw InvalidOperation();
    // Activates the object before WaitForTransition, because a runner on an inactive host refuses
    // to start and completed would then never be called.
    SetCurrentShowState(ShowState::ShowAnimation);
    auto finish = [this, completed = std::move(completed)] {
        SetCurrentShowState(ShowState::Show);
        OnShowCompleted();
        if (completed) completed();
    };
    if (animate && anim) {
        WaitForTransition(SHOW_HASH, std::move(finish));
    } else {
        finish();
    }
}

void ShowHidable::Hide(bool animate, Completed completed) {
    // A panel in ShowAnimation already counts as showing, so it can be hidden before it has fully
    // appeared.
    if (!Showing()) throw InvalidOperation();
    SetCurrentShowState(ShowState::HideAnimation);
    if (animate && anim) {
        WaitForTransition(HIDE_HASH, [this, completed = std::move(completed)] {
            SetCurrentShowState(ShowState::Hide);
            OnHideCompleted();
            if (completed) completed();
        });
        return;
    }
    SetCurrentShowState(ShowState::Hide);
    if (completed) completed();
}

void ShowHidable::Exit() { Hide(true, nullptr); }

void ShowHidable::OnEnable() {
    for (const engine::ObjectRef& companion : dependObjects)
        if (engine::GameObject* object = companion.Get()) object->SetActive(true);
}

void ShowHidable::OnDisable() {
    for (const engine::ObjectRef& companion : dependObjects)
        if (engine::GameObject* object = companion.Get()) object->SetActive(false);
}

}  // namespace panels
