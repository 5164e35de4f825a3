#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && gameObject().ActiveInHierarchy(); }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    GameObject& object = gameObject();
    if (!object.IsLive() || object.IsTemplate() || !object.ActiveInHierarchy()) return;
    if (enabled && !enableSent_) {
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
