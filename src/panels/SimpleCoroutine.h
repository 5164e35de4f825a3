#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace panels {

// Runs one timed job for a caller and then, with AutoDestruct, removes itself at once (with its own host
// object when it made one). Each job is a routine whose first step runs inside the starting call; later
// steps run once per frame while the host object is active. Deactivating or destroying the host ends a
// job for good without its callback.
//
// Every callback may be empty and is then not called, except the condition of WaitUntil and the
// terminate condition of CallCoroutineForEveryFrame. The builders that move a value read the frame time
// from the clock they are given (the engine's), since a routine has no other way to see it.
class SimpleCoroutine : public engine::Cloneable<SimpleCoroutine, engine::Behaviour> {
public:
    // An angle about the z axis, the only rotation of the 2D engine.
    struct Rotation {
        float degrees = 0.0f;
    };

    using Action = std::function<void()>;
    using Condition = std::function<bool()>;
    using ValueAction = std::function<void(float)>;
    using SpeedFunction = std::function<float(float)>;
    using RotationAction = std::function<void(Rotation)>;
    using Vector3Action = std::function<void(engine::Vec3)>;

    static constexpr const char* kHostName = "SimpleCoroutine";
    static constexpr const char* kMissingTerminate = "Terminate Action important to Call this Coroutine";

    // Adds a runner to `host`, or to a new object named "SimpleCoroutine" when `host` is null or destroyed.
    static SimpleCoroutine& Create(engine::Scene& scene, engine::GameObject* host, bool autoDestruct);

    bool IsMineHostObject() const { return isMineHostObject_; }
    bool AutoDestruct() const { return autoDestruct_; }
    void SetAutoDestruct(bool autoDestruct) { autoDestruct_ = autoDestruct; }

    // Jobs: each runs its sequence on this runner, then finishes the runner with the callback.
    void Delay(float delay, Action onFinished);
    void WaitUntil(Condition condition, Action action);
    void CallCoroutineForEveryFrame(Condition terminateFunc, Action frameFunction, Action onFinished);
    void LerpNormalized(ValueAction onCallOnFrame, Action onFinished, float lerpSpeed, float startNormalized,
                        float targetNormalized);
    void Coroutine(engine::Routine sequence, Action completed);
    void MoveTowards(float start, float end, ValueAction onCallOnFrame, Action onFinished, float speed);
    void MoveTowards(float start, float end, ValueAction onCallOnFrame, Action onFinished,
                     SpeedFunction speed);
    void MoveTowards(Rotation start, Rotation end, RotationAction onFrame, Action onFinished,
                     float normalizedSpeed);
    void MoveTowards(engine::Vec3 start, engine::Vec3 end, Vector3Action onFrame, Action onFinished,
                     float speed);
    void MoveTowardsAngle(float start, float end, ValueAction onCallOnFrame, Action onFinished, float speed);

    // Ends every job of this runner, then finishes with no callback.
    void StopCoroutineManually();

    // Sequences that are not started; at their end they call their callback and nothing else.
    static engine::Routine DelayEnumerator(float delay, Action onFinished);
    static engine::Routine WaitUntilEnumerator(Condition condition, Action completed);
    static engine::Routine CallCoroutineForEveryFrameEnumerator(Condition terminateFunc, Action frameFunction,
                                                                Action onFinished);
    static engine::Routine LerpNormalizedEnumerator(const engine::Time& time, ValueAction onCallOnFrame,
                                                    Action onFinished, float lerpSpeed, float startNormalized,
                                                    float targetNormalized);
    static engine::Routine CoroutineEnumerator(engine::Routine sequence, Action completed);
    static engine::Routine MergeSequence(std::vector<engine::Routine> sequences, Action completed,
                                         float delayBetween);
    static engine::Routine MoveTowardsEnumerator(const engine::Time& time, float start, float end,
                                                 ValueAction onCallOnFrame, Action onFinished, float speed);
    static engine::Routine MoveTowardsEnumerator(const engine::Time& time, float start, float end,
                                                 ValueAction onCallOnFrame, Action onFinished,
                                                 SpeedFunction speed);
    static engine::Routine MoveTowardsAngleEnumerator(const engine::Time& time, float start, float end,
                                                      ValueAction onCallOnFrame, Action onFinished,
                                                      float speed);

private:
    // Starts `sequence`, which calls the returned finisher at its end.
    void Run(engine::Routine sequence);
    Action Finisher(Action callback);
    void Finish(const Action& callback);

    bool isMineHostObject_ = false;
    bool autoDestruct_ = false;
};

}  // namespace panels
