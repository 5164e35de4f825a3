#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"

namespace panels {

// The shared panels' single-instance base: the first one created takes Instance and survives scene
// changes; a later one destroys its whole object. OnInit runs once, on the instance that took the slot.
template <class T>
class Singleton : public engine::Behaviour, public engine::SingleInstance<T> {
public:
    void Awake() override {
        if (this->Instance() == static_cast<T*>(this)) return;
        if (this->ClaimInstance()) OnInit();
    }
    void OnDestroy() override { this->ReleaseInstance(); }

protected:
    virtual void OnInit() {}
};

}  // namespace panels
