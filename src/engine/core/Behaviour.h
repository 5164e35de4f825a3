#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

struct Collision2D;

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Base of all game code. The engine calls, per object and in this order over a frame:
//   Awake once when the object first becomes live, OnEnable each time it becomes active and enabled,
//   Start once before its first frame, then each frame FixedUpdate (per physics step, contacts after
//   the step through OnCollisionEnter2D), Update, its routines, LateUpdate, OnBecameInvisible when a
//   renderer of its object leaves the camera's view, and OnDisable / OnDestroy at the end.
// Behaviours read time through engine().time, never the wall clock, so that pausing works.
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnBecameInvisible() {}

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Runs the routine at once up to its first wait; the scene resumes it once per frame after Update.
    // It is stopped when this object is deactivated or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    // Safe from inside the routine itself: it ends at its next wait.
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

private:
    friend class GameObject;
    friend class Scene;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableSent_ = false;
};

}  // namespace engine
