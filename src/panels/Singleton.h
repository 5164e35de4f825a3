#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"

namespace panels {

// Single-instance base for scene behaviours: the first one created takes Instance and survives scene
// changes; a later one destroys its whole object. OnInit runs once, on the instance that took the slot.
template <class T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance() { return instance_; }

    void Awake() override {
        T& self = static_cast<T&>(*this);
        if (instance_ == &self) return;
        if (engine::ClaimSingleInstance(instance_, self)) OnInit();
    }
    void OnDestroy() override { engine::ReleaseSingleInstance(instance_, static_cast<const T&>(*this)); }

protected:
    virtual void OnInit() {}

private:
    static inline T* instance_ = nullptr;
};

}  // namespace panels
