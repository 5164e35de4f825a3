/*
 * Switches a behaviour on and off and hands its coroutine calls to the scene. In SetEnabled(),
 * enableSent_ pairs the callbacks, so OnDisable goes out only after an OnEnable.
 */
#include "engine/core/Behaviour.h"

#include <SDL.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Behaviour::~Behaviour() {
    SDL_assert(listed_ == 0 && "a behaviour is freed while the scene still lists it for a frame call");
}

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && gameObject().ActiveInHierarchy(); }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    GameObject& object = gameObject();
    object.scene().Relist(*this);
    // The new value is already stored and relisted; only the callbacks are skipped.
    if (!object.IsLive() || object.IsTemplate() || !object.ActiveInHierarchy()) return;
    if (enabled && !enableSent_) {
        // Set before the call, so an OnEnable that disables its own behaviour still gets
        // OnDisable.
        enableSent_ = true;
        OnEnable();
    } else if (!enabled && enableSent_) {
        enableSent_ = false;
        object.scene().StopRoutinesOf(*this);
        OnDisable();
    }
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    return gameObject().scene().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { gameObject().scene().StopRoutine(handle); }

void Behaviour::StopAllCoroutines() { gameObject().scene().StopRoutinesOf(*this); }

}  // namespace engine
