/*
 * Runs waits and value moves as coroutines on a component. A job wraps the caller's callback with
 * Finisher, builds the matching static sequence and starts it through Run; at its end the wrapper
 * calls the callback and, with autoDestruct_ set, removes the runner. Rotation and vector moves
 * are reduced to a fraction from 0 to 1 and use the scalar move. The sequences hold the clock by
 * reference and read it again at each step, so it must outlive them.
 */
#include "panels/SimpleCoroutine.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace panels {

namespace {

void Call(const SimpleCoroutine::Action& action) {
    if (action) action();
}

void Call(const SimpleCoroutine::ValueAction& action, float value) {
    if (action) action(value);
}

// Moves `current` towards `target` by at most `maxDelta`, landing exactly on the target.
float StepTowards(float current, float target, float maxDelta) {
    // Prevents overshoot: from 8 towards 10 with a step of 5 the result is 10, not 13.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Signed shortest turn from `current` to `target`, in -180..180 degrees.
float DeltaAngle(float current, float target) {
    // fmod keeps the sign of its first operand, hence the two corrections. From 350 to 10 it gives
    // -340, which becomes 20; from 10 to 350 it gives 340, which becomes -20.
    float delta = std::fmod(target - current, 360.0f);
    if (delta < 0.0f) delta += 360.0f;
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// The direction of travel comes from start and end, not from the last step. Equal ends never count
// as reached, so the move loops must not be entered with them.
bool Reached(float start, float end, float value) {
    return (start < end && value >= end) || (start > end && value <= end);
}

// The normalised linear blend of two turns about z, as unit quaternions (w, z) taken the short way.
float BlendRotation(float fromDegrees, float toDegrees, float fraction) {
    const float t = engine::Clamp01(fraction);
    // A unit quaternion holds half the turn angle, so the result is doubled again when read back.
    const float a = fromDegrees * engine::kDegToRad * 0.5f;
    const float b = toDegrees * engine::kDegToRad * 0.5f;
    float bw = std::cos(b);
    float bz = std::sin(b);
    const float aw = std::cos(a);
    const float az = std::sin(a);
    // A quaternion and its negative are the same turn, and a negative dot product means the blend
    // would go the long way. From 0 to 270 the dot product is about -0.71; after the flip the
    // halfway point is 315 instead of 135.
    if (aw * bw + az * bz < 0.0f) {
        bw = -bw;
        bz = -bz;
    }
    // The blend is not scaled back to unit length, because atan2 depends only on the ratio of z to
    // w.
    const float w = aw + (bw - aw) * t;
    const float z = az + (bz - az) * t;
    // Read back as an angle in 0..360, the way the engine reports rotations.
    const float degrees = std::fmod(2.0f * std::atan2(z, w) / engine::kDegToRad, 360.0f);
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

}  // namespace

SimpleCoroutine& SimpleCoroutine::Create(engine::Scene& scene, engine::GameObject* host, bool autoDestruct) {
    // A destroyed host is treated like none, so the job still gets a live object to run on.
    const bool own = host == nullptr || host->IsDestroyed();
    engine::GameObject& object = own ? scene.CreateObject(kHostName) : *host;
    SimpleCoroutine& runner = object.AddComponent<SimpleCoroutine>();
    // Finish relies on this flag to choose between destroying the whole object and removing just
    // the component.
    runner.isMineHostObject_ = own;
    runner.autoDestruct_ = autoDestruct;
    return runner;
}

void SimpleCoroutine::Run(engine::Routine sequence) {
    // A refused job does not call its callback, so the host has to be active before a job is
    // started.
    if (!IsActiveAndEnabled()) {
        engine::LogWarning("SimpleCoroutine on '" + gameObject().name +
                           "': host is inactive, job not started");
        return;
    }
    StartCoroutine(std::move(sequence));
}

SimpleCoroutine::Action SimpleCoroutine::Finisher(Action callback) {
    // The wrapper holds a bare this and must not be called once the runner is gone. The jobs keep
    // it inside a routine that runs on this same runner.
    return [this, callback = std::move(callback)] { Finish(callback); };
}

void SimpleCoroutine::Finish(const Action& callback) {
    Call(callback);
    // Read after the callback, so the callback can still change it through SetAutoDestruct. When
    // false, the runner stays and can take further jobs.
    if (!autoDestruct_) return;
    // The first job to finish ends the runner, and with it any other job it carries.
    StopAllCoroutines();
    engine::Scene& scene = gameObject().scene();
    if (isMineHostObject_) {
        scene.Destroy(gameObject());
    } else {
        scene.DestroyComponent(*this);
    }
}

void SimpleCoroutine::Delay(float delay, Action onFinished) {
    Run(DelayEnumerator(delay, Finisher(std::move(onFinished))));
}

void SimpleCoroutine::WaitUntil(Condition condition, Action action) {
    Run(WaitUntilEnumerator(std::move(condition), Finisher(std::move(action))));
}

void SimpleCoroutine::CallCoroutineForEveryFrame(Condition terminateFunc, Action frameFunction,
                                                 Action onFinished) {
    Run(CallCoroutineForEveryFrameEnumerator(std::move(terminateFunc), std::move(frameFunction),
                                             Finisher(std::move(onFinished))));
}

void SimpleCoroutine::LerpNormalized(ValueAction onCallOnFrame, Action onFinished, float lerpSpeed,
                                     float startNormalized, float targetNormalized) {
    Run(LerpNormalizedEnumerator(engine().time, std::move(onCallOnFrame), Finisher(std::move(onFinished)),
                                 lerpSpeed, startNormalized, targetNormalized));
}

void SimpleCoroutine::Coroutine(engine::Routine sequence, Action completed) {
    Run(CoroutineEnumerator(std::move(sequence), Finisher(std::move(completed))));
}

void SimpleCoroutine::MoveTowards(float start, float end, ValueAction onCallOnFrame, Action onFinished,
                                  float speed) {
    Run(MoveTowardsEnumerator(engine().time, start, end, std::move(onCallOnFrame),
                              Finisher(std::move(onFinished)), speed));
}

void SimpleCoroutine::MoveTowards(float start, float end, ValueAction onCallOnFrame, Action onFinished,
                                  SpeedFunction speed) {
    Run(MoveTowardsEnumerator(engine().time, start, end, std::move(onCallOnFrame),
                              Finisher(std::move(onFinished)), std::move(speed)));
}

void SimpleCoroutine::MoveTowards(Rotation start, Rotation end, RotationAction onFrame, Action onFinished,
                                  float normalizedSpeed) {
    ValueAction blend;
    // An empty onFrame leaves blend empty too. Wrapping it would give a function that looks
    // callable but throws std::bad_function_call on the first frame.
    if (onFrame)
        blend = [start, end, onFrame = std::move(onFrame)](float fraction) {
            onFrame(Rotation{BlendRotation(start.degrees, end.degrees, fraction)});
        };
    // The speed is a share of the whole turn per unit of time: 0.5 takes two units, however large
    // the angle.
    MoveTowards(0.0f, 1.0f, std::move(blend), std::move(onFinished), normalizedSpeed);
}

void SimpleCoroutine::MoveTowards(engine::Vec3 start, engine::Vec3 end, Vector3Action onFrame,
                                  Action onFinished, float speed) {
    const engine::Vec3 d = end - start;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Handled apart because the speed is divided by the distance below. Finish is called directly,
    // so the callback and the removal of the runner still happen.
    if (distance == 0.0f) {
        // Nothing to travel: the first step reports the end point and the job is done.
        if (onFrame) onFrame(end);
        Finish(onFinished);
        return;
    }
    ValueAction along;
    if (onFrame)
        along = [start, d, onFrame = std::move(onFrame)](float fraction) {
            onFrame(start + d * engine::Clamp01(fraction));
        };
    // Converts distance per unit of time into a fraction of the path: 10 units of travel at speed
    // 5 gives 0.5.
    MoveTowards(0.0f, 1.0f, std::move(along), std::move(onFinished), speed / distance);
}

void SimpleCoroutine::MoveTowardsAngle(float start, float end, ValueAction onCallOnFrame, Action onFinished,
                                       float speed) {
    Run(MoveTowardsAngleEnumerator(engine().time, start, end, std::move(onCallOnFrame),
                                   Finisher(std::move(onFinished)), speed));
}

void SimpleCoroutine::StopCoroutineManually() {
    // Needed here because Finish returns before its own stop when autoDestruct_ is false.
    StopAllCoroutines();
    Finish(nullptr);
}

engine::Routine SimpleCoroutine::DelayEnumerator(float delay, Action onFinished) {
    co_await engine::WaitForSeconds{delay};
    Call(onFinished);
}

// The condition is tested before the first wait, so one that already holds completes without
// waiting a frame.
engine::Routine SimpleCoroutine::WaitUntilEnumerator(Condition condition, Action completed) {
    while (!condition()) co_await engine::NextFrame{};
    Call(completed);
}

engine::Routine SimpleCoroutine::CallCoroutineForEveryFrameEnumerator(Condition terminateFunc,
                                                                      Action frameFunction,
                                                                      Action onFinished) {
    if (!terminateFunc) throw std::invalid_argument(kMissingTerminate);
    // Tested ahead of each frame's work, so a condition that is true from the start skips
    // frameFunction altogether.
    while (!terminateFunc()) {
        Call(frameFunction);
        co_await engine::NextFrame{};
    }
    Call(onFinished);
}

engine::Routine SimpleCoroutine::LerpNormalizedEnumerator(const engine::Time& time, ValueAction onCallOnFrame,
                                                          Action onFinished, float lerpSpeed,
                                                          float startNormalized, float targetNormalized) {
    float value = startNormalized;
    while (true) {
        // Each step closes a share of the remaining gap, so the movement slows down as it nears
        // the target: with a share of 0.25, going from 0 to 1 gives 0.25, 0.4375, 0.578. The clamp
        // keeps a long frame from overshooting.
        const float t = engine::Clamp01(lerpSpeed * time.deltaTime);
        value += (targetNormalized - value) * t;
        if (value >= 1.0f) {
            Call(onCallOnFrame, 1.0f);
            break;
        }
        Call(onCallOnFrame, value);
        co_await engine::NextFrame{};
    }
    Call(onFinished);
}

engine::Routine SimpleCoroutine::CoroutineEnumerator(engine::Routine sequence, Action completed) {
    co_await std::move(sequence);
    Call(completed);
}

engine::Routine SimpleCoroutine::MergeSequence(std::vector<engine::Routine> sequences, Action completed,
                                               float delayBetween) {
    // The sequences run one after another, each starting once the one before has ended. An empty
    // list goes straight to completed.
    for (engine::Routine& sequence : sequences) {
        co_await std::move(sequence);
        if (delayBetween > 0.0f) co_await engine::WaitForSeconds{delayBetween};
    }
    Call(completed);
}

engine::Routine SimpleCoroutine::MoveTowardsEnumerator(const engine::Time& time, float start, float end,
                                                       ValueAction onCallOnFrame, Action onFinished,
                                                       float speed) {
    // A fixed speed becomes a function that ignores the current value, so both overloads share one
    // loop.
    return MoveTowardsEnumerator(time, start, end, std::move(onCallOnFrame), std::move(onFinished),
                                 SpeedFunction([speed](float) { return speed; }));
}

engine::Routine SimpleCoroutine::MoveTowardsEnumerator(const engine::Time& time, float start, float end,
                                                       ValueAction onCallOnFrame, Action onFinished,
                                                       SpeedFunction speed) {
    // denorm_min is the smallest positive float, so even the tiniest difference enters the loop.
    // Equal ends skip it and finish without a frame callback.
    if (std::fabs(start - end) >= std::numeric_limits<float>::denorm_min()) {
        float value = start;
        while (true) {
            // Asked again at each step with the current value, so the speed can vary along the
            // way; an empty function means 1.
            const float s = speed ? speed(value) : 1.0f;
            value = StepTowards(value, end, s * time.deltaTime);
            if (Reached(start, end, value)) {
                // Reports end itself. From 0 to 10 at speed 5 with frames of 0.5, the callback
                // gets 2.5, 5, 7.5 and 10; start is not reported, since the first step comes
                // before the first call.
                Call(onCallOnFrame, end);
                break;
            }
            Call(onCallOnFrame, value);
            co_await engine::NextFrame{};
        }
    }
    Call(onFinished);
}

engine::Routine SimpleCoroutine::MoveTowardsAngleEnumerator(const engine::Time& time, float start, float end,
                                                            ValueAction onCallOnFrame, Action onFinished,
                                                            float speed) {
    if (std::fabs(start - end) >= std::numeric_limits<float>::denorm_min()) {
        float value = start;
        while (true) {
            const float step = speed * time.deltaTime;
            const float delta = DeltaAngle(value, end);
            // The value follows the shortest turn and may leave the range between start and end.
            // From 350 to 10 in steps of 5 it reports 355, 360, 365 and 370, none of which Reached
            // accepts; the remaining turn is then 0, the value snaps to 10 and the loop ends.
            value = std::fabs(delta) < step ? end : StepTowards(value, value + delta, step);
            if (Reached(start, end, value)) {
                Call(onCallOnFrame, end);
                break;
            }
            Call(onCallOnFrame, value);
            co_await engine::NextFrame{};
        }
    }
    Call(onFinished);
}

}  // namespace panels
