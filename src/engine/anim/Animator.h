#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

// Named states, each playing an AnimationClip on this object and its children. One state plays at a
// time; Play restarts a state from its beginning. The animator advances in its Update, by scaled time
// unless `updateMode` asks for real time, times `speed`.
//
// States are identified by StringToHash of their name: the 32-bit FNV-1a hash of the name's UTF-8 bytes
// (offset basis 2166136261, prime 16777619), read as a signed int. "Show" is 695479900. Callers may keep
// the hash once and play by it, and a hash and its name always select the same state.
//
// NormalizedTime is the time in the state over the clip's length: it keeps growing past 1 when a
// non-looping state has ended (the pose holds its last frame) and counts the rounds of a looping one.
class Animator : public Cloneable<Animator, Behaviour> {
public:
    Animator() = default;
    // A copy takes the states and settings, not the playback: it enters its default state anew.
    Animator(const Animator& other);

    std::string defaultState;  // entered when the animator is first enabled, unless a state was played
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // A second state of the same name replaces the first.
    void AddState(const std::string& name, AnimationClip clip);
    bool HasState(int hash) const;

    // An unknown state is logged and leaves the current one playing.
    void Play(const std::string& state);
    void Play(int hash);

    int CurrentStateHash() const;
    const std::string& CurrentStateName() const;
    bool IsName(const std::string& name) const;
    float NormalizedTime() const;

    static int StringToHash(std::string_view name);

    void OnEnable() override;
    void Update() override;

private:
    struct State {
        std::string name;
        int hash = 0;
        AnimationClip clip;
    };

    const State* Current() const;
    void Enter(int index);
    void ApplyPose();

    std::vector<State> states_;
    int current_ = -1;
    double elapsed_ = 0.0;
    bool entered_ = false;
    std::vector<ObjectRef> targets_;  // one per track of the current state; empty when its path is missing
};

}  // namespace engine
