#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

struct Time;
class Tweener;

// A tween just made, for setting it up in one chain:
//   engine().tweens().Scale(panel, {1, 1, 1}, 0.3f, Ease::OutBack).SetDelay(0.5f).OnComplete(done);
// Settings take effect from the next Update; on a tween that has ended they do nothing.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetIgnoreTimeScale(bool ignore = true);
    TweenHandle& OnComplete(std::function<void()> onComplete);

    std::uint64_t Id() const { return id_; }

private:
    friend class Tweener;
    TweenHandle(Tweener& tweener, std::uint64_t id) : tweener_(&tweener), id_(id) {}

    Tweener* tweener_ = nullptr;
    std::uint64_t id_ = 0;
};

// Animates floats from one value to another over a duration with an easing curve; the engine advances
// every tween once per frame after the routines. A tween runs on scaled time unless it asks for real
// time, so a time scale of 0 holds it still. A tween with an owner dies silently (no setter call, no
// completion) once the owner is destroyed, which lets a setter capture the owner's components freely.
// Setters and completions may start or cancel tweens; tweens made during Update first move on the next.
class Tweener {
public:
    using Setter = std::function<void(float)>;

    Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;
    ~Tweener();

    // Calls `setter` with the eased value each frame, ending on exactly `to`. `owner` may be null for a
    // tween tied to no object. A duration of 0 lands on `to` at the next Update.
    TweenHandle Value(GameObject* owner, float from, float to, float duration, Setter setter);
    // These animate the target's local transform from the value it has when the tween begins (after
    // its delay) to `to`.
    TweenHandle Scale(GameObject& target, Vec3 to, float duration, Ease ease = Ease::Linear);
    TweenHandle Move(GameObject& target, Vec3 to, float duration, Ease ease = Ease::Linear);
    TweenHandle Rotate(GameObject& target, float toDegrees, float duration, Ease ease = Ease::Linear);

    // Ends tweens where they are, without their completions.
    void Cancel(std::uint64_t id);
    void CancelAll(const GameObject& owner);

    bool IsTweening(const GameObject& owner) const;
    bool IsRunning(std::uint64_t id) const;
    std::size_t Count() const;

    void Update(const Time& time);

private:
    friend class TweenHandle;
    struct Tween;

    TweenHandle Add(GameObject* owner, float from, float to, float duration, Setter setter);
    // Runs a field of the target's transform from its value when the tween begins to `to`.
    template <class T>
    TweenHandle TweenTransform(GameObject& target, T Transform::*field, T to, float duration, Ease ease);
    Tween* Find(std::uint64_t id);
    const Tween* Find(std::uint64_t id) const;
    enum class Step { Running, Finished, Gone };
    // Moves one tween by this frame's time and calls its setter.
    static Step Advance(Tween& tween, const Time& time);

    std::vector<std::unique_ptr<Tween>> tweens_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
