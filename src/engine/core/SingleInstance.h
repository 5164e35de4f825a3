#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

// The one way a named single-instance component is reached: T derives from SingleInstance<T> beside
// its behaviour base and calls Claim or Register from Awake and Release from OnDestroy. Everything
// else a component needs is handed to it when the scene is built; this slot is only for the
// instances the product names (GameManager::Instance(), AssetsManager::assetsManager() ...).
template <class T>
class SingleInstance {
public:
    static T* Instance() { return instance_; }

protected:
    // The first one takes the slot and survives scene changes; a later duplicate destroys its own
    // object. Returns whether this one holds the slot.
    bool ClaimInstance() {
        T& self = static_cast<T&>(*this);
        if (instance_ == nullptr) {
            instance_ = &self;
            self.gameObject().scene().DontDestroyOnLoad(self.gameObject());
            return true;
        }
        if (instance_ != &self) self.gameObject().scene().Destroy(self.gameObject());
        return instance_ == &self;
    }
    // Takes the slot when it is free and leaves a duplicate alone (it lives with its own scene).
    void RegisterInstance() {
        if (instance_ == nullptr) instance_ = &static_cast<T&>(*this);
    }
    // So a later scene (or test) can register a new instance.
    void ReleaseInstance() {
        if (instance_ == static_cast<T*>(this)) instance_ = nullptr;
    }

private:
    static inline T* instance_ = nullptr;
};

}  // namespace engine
