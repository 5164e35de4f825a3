#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

// The product's single-instance components register themselves on creation: the first one takes the
// slot and survives scene changes, a later duplicate destroys its own object. Returns whether `self`
// holds the slot.
template <class T>
bool ClaimSingleInstance(T*& slot, T& self) {
    Scene& scene = self.gameObject().scene();
    if (slot == nullptr) {
        slot = &self;
        scene.DontDestroyOnLoad(self.gameObject());
        return true;
    }
    if (slot != &self) scene.Destroy(self.gameObject());
    return slot == &self;
}

// Called from OnDestroy, so a later scene (or test) can register a new instance.
template <class T>
void ReleaseSingleInstance(T*& slot, const T& self) {
    if (slot == &self) slot = nullptr;
}

}  // namespace engine
