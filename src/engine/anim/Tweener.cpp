#include "engine/anim/Tweener.h"

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"

namespace engine {

namespace {

// Frame times are floats: thirty frames of 1/60 s must count as the full half second.
constexpr double kTimeEpsilon = 1e-6;

// The end is landed on exactly, whatever the rounding of the blend.
Vec3 Blend(Vec3 from, Vec3 to, float p) { return p == 1.0f ? to : from + (to - from) * p; }
float Blend(float from, float to, float p) { return p == 1.0f ? to : from + (to - from) * p; }

}  // namespace

struct Tweener::Tween {
    std::uint64_t id = 0;
    bool owned = false;
    ObjectRef owner;
    float from = 0.0f;
    float to = 0.0f;
    double duration = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;
    Ease ease = Ease::Linear;
    bool ignoreTimeScale = false;
    bool started = false;
    bool dead = false;
    Setter setter;
    std::function<void()> begin;
    std::function<void()> onComplete;
};

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto* tween = tweener_ ? tweener_->Find(id_) : nullptr; tween && !tween->started)
        tween->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* tween = tweener_ ? tweener_->Find(id_) : nullptr) tween->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetIgnoreTimeScale(bool ignore) {
    if (auto* tween = tweener_ ? tweener_->Find(id_) : nullptr) tween->ignoreTimeScale = ignore;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> onComplete) {
    if (auto* tween = tweener_ ? tweener_->Find(id_) : nullptr) tween->onComplete = std::move(onComplete);
    return *this;
}

Tweener::Tweener() = default;
Tweener::~Tweener() = default;

TweenHandle Tweener::Add(GameObject* owner, float from, float to, float duration, Setter setter) {
    auto tween = std::make_unique<Tween>();
    tween->id = nextId_++;
    tween->owned = owner != nullptr;
    tween->owner = owner;
    tween->from = from;
    tween->to = to;
    tween->duration = std::max(0.0f, duration);
    tween->setter = std::move(setter);
    const std::uint64_t id = tween->id;
    tweens_.push_back(std::move(tween));
    return TweenHandle(*this, id);
}

TweenHandle Tweener::Value(GameObject* owner, float from, float to, float duration, Setter setter) {
    return Add(owner, from, to, duration, std::move(setter));
}

// The vector tweens run a progress value from 0 to 1 and blend from the start captured when they begin.
// Their setters may keep the raw target: a tween never calls them once its owner is gone.
template <class T>
TweenHandle Tweener::TweenTransform(GameObject& target, T Transform::*field, T to, float duration,
                                    Ease ease) {
    auto start = std::make_shared<T>();
    TweenHandle handle = Add(&target, 0.0f, 1.0f, duration, [&target, field, start, to](float p) {
        target.transform.*field = Blend(*start, to, p);
    });
    Find(handle.Id())->begin = [&target, field, start] { *start = target.transform.*field; };
    return handle.SetEase(ease);
}

TweenHandle Tweener::Scale(GameObject& target, Vec3 to, float duration, Ease ease) {
    return TweenTransform(target, &Transform::localScale, to, duration, ease);
}

TweenHandle Tweener::Move(GameObject& target, Vec3 to, float duration, Ease ease) {
    return TweenTransform(target, &Transform::localPosition, to, duration, ease);
}

TweenHandle Tweener::Rotate(GameObject& target, float toDegrees, float duration, Ease ease) {
    return TweenTransform(target, &Transform::localRotation, toDegrees, duration, ease);
}

void Tweener::Cancel(std::uint64_t id) {
    if (Tween* tween = Find(id)) tween->dead = true;
}

void Tweener::CancelAll(const GameObject& owner) {
    for (auto& tween : tweens_)
        if (tween->owned && tween->owner.Get() == &owner) tween->dead = true;
}

bool Tweener::IsTweening(const GameObject& owner) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&owner](const auto& tween) {
        return !tween->dead && tween->owned && tween->owner.Get() == &owner;
    });
}

bool Tweener::IsRunning(std::uint64_t id) const { return Find(id) != nullptr; }

std::size_t Tweener::Count() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& tween) { return !tween->dead; }));
}

Tweener::Tween* Tweener::Find(std::uint64_t id) {
    for (auto& tween : tweens_)
        if (tween->id == id && !tween->dead) return tween.get();
    return nullptr;
}

const Tweener::Tween* Tweener::Find(std::uint64_t id) const {
    for (const auto& tween : tweens_)
        if (tween->id == id && !tween->dead) return tween.get();
    return nullptr;
}

void Tweener::Update(const Time& time) {
    // Callbacks may add tweens (which wait for the next frame) and cancel any; the objects themselves
    // stay put while the list grows, and the dead are swept once everyone has moved.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& tween = *tweens_[i];
        if (tween.dead) continue;
        const Step step = Advance(tween, time);
        // A setter may have cancelled its own tween; then it ends without completing.
        if (step == Step::Running || tween.dead) {
            continue;
        }
        tween.dead = true;
        if (step == Step::Finished && tween.onComplete) tween.onComplete();
    }
    std::erase_if(tweens_, [](const auto& tween) { return tween->dead; });
}

Tweener::Step Tweener::Advance(Tween& tween, const Time& time) {
    if (tween.owned && !tween.owner.Get()) return Step::Gone;
    double dt = tween.ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
    if (!tween.started) {
        tween.delay -= dt;
        if (tween.delay > kTimeEpsilon) return Step::Running;
        // The part of the frame left after the delay already counts for the tween.
        dt = std::max(0.0, -tween.delay);
        tween.started = true;
        if (tween.begin) tween.begin();
    }
    tween.elapsed += dt;
    const bool done = tween.elapsed + kTimeEpsilon >= tween.duration;
    const float eased =
        done ? 1.0f : EaseEvaluate(tween.ease, static_cast<float>(tween.elapsed / tween.duration));
    const float value = Blend(tween.from, tween.to, eased);
    if (tween.setter) tween.setter(value);
    return done ? Step::Finished : Step::Running;
}

}  // namespace engine
