#pragma once

#include <cstdint>
#include <type_traits>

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
    // The per-frame calls, as bits: the scene keeps one list per call of the behaviours it goes to.
    static constexpr std::uint8_t kFixedUpdate = 1;
    static constexpr std::uint8_t kUpdate = 2;
    static constexpr std::uint8_t kLateUpdate = 4;
    static constexpr std::uint8_t kEveryFrameCall = kFixedUpdate | kUpdate | kLateUpdate;

    // The per-frame calls class T overrides (its own or an ancestor's below Behaviour), so a behaviour is
    // listed only for the calls that do something. Read from the class when it is added to an object.
    template <class T>
    static constexpr std::uint8_t FrameCallsOf() {
        using Call = void (Behaviour::*)();
        std::uint8_t calls = 0;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Call>) calls |= kFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Update), Call>) calls |= kUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Call>) calls |= kLateUpdate;
        return calls;
    }

    Behaviour() = default;
    Behaviour(const Behaviour& other)
        : Component(other), enabled_(other.enabled_), frameCalls_(other.frameCalls_) {}
    ~Behaviour() override;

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
    std::uint8_t frameCalls_ = kEveryFrameCall;
    std::uint8_t listed_ = 0;  // the scene's lists this behaviour is on, one bit per list
    std::uint64_t order_ = 0;  // registration order in the scene; 0 while not registered
};

}  // namespace engine
