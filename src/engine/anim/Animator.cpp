/*
 * Plays keyframed clips on an object and its children. Play, directly or through the first
 * OnEnable, leads to Enter, which rewinds the clock and resolves the path of each track; Update
 * then advances elapsed_ and ApplyPose writes the sampled values. targets_ runs parallel to the
 * tracks of the current state, so a change of clip has to pass through Enter.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// CurrentStateName returns a reference, so its empty result needs an object that outlives the
// call.
const std::string kNoState;

// Descends one name per round, taking the first child that matches. An empty path skips the loop
// and yields the root; a missing child sets `at` to null, which ends the walk.
GameObject* FindPath(GameObject& root, const std::string& path) {
    GameObject* at = &root;
    std::size_t begin = 0;
    while (at && begin < path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string_view name(path.data() + begin, end - begin);
        GameObject* next = nullptr;
        for (Transform* child : at->transform.Children())
            if (child->gameObject().name == name) {
                next = &child->gameObject();
                break;
            }
        at = next;
        begin = end + 1;
    }
    return at;
}

}  // namespace

// current_, elapsed_, entered_ and targets_ keep their initial values; copied targets would still
// point at the original's children.
Animator::Animator(const Animator& other)
    : Cloneable(other),
      defaultState(other.defaultState),
      speed(other.speed),
      updateMode(other.updateMode),
      states_(other.states_) {}

int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // The cast keeps bytes above 127 from being sign-extended, which would flip the upper bits
        // of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

void Animator::AddState(const std::string& name, AnimationClip clip) {
    const int hash = StringToHash(name);
    for (State& state : states_)
        if (state.hash == hash) {
            // Replacing in place keeps the index, so current_ still names the same state.
            state = State{name, hash, std::move(clip)};
            // The new clip may have a different number of tracks, so a playing state is entered
            // again to rebuild targets_.
            if (Current() == &state) Enter(current_);
            return;
        }
    states_.push_back(State{name, hash, std::move(clip)});
}

bool Animator::HasState(int hash) const {
    return std::any_of(states_.begin(), states_.end(), [hash](const State& s) { return s.hash == hash; });
}

void Animator::Play(const std::string& state) {
    // Checked here first so that the warning can give the name; the overload below knows only the
    // hash.
    if (!HasState(StringToHash(state))) {
        LogWarning("Animator on '" + gameObject().name + "': no state named '" + state + "'");
        return;
    }
    Play(StringToHash(state));
}

void Animator::Play(int hash) {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].hash == hash) {
            Enter(static_cast<int>(i));
            return;
        }
    LogWarning("Animator on '" + gameObject().name + "': no state with hash " + std::to_string(hash));
}

// Targets are looked up once per entry, so a child that is renamed or destroyed later only stops its
// own track.
void Animator::Enter(int index) {
    current_ = index;
    elapsed_ = 0.0;
    targets_.clear();
    const State& state = states_[static_cast<std::size_t>(index)];
    for (const AnimationTrack& track : state.clip.tracks) {
        GameObject* target = FindPath(gameObject(), track.path);
        if (!target)
            LogWarning("Animator on '" + gameObject().name + "', state '" + state.name + "': no child at '" +
                       track.path + "'");
        // Added even when null, so that targets_[i] keeps belonging to tracks[i].
        targets_.emplace_back(target);
    }
    // The first frame of the state shows at once, not one frame late.
    ApplyPose();
}

const Animator::State* Animator::Current() const {
    return current_ >= 0 ? &states_[static_cast<std::size_t>(current_)] : nullptr;
}

int Animator::CurrentStateHash() const {
    const State* state = Current();
    return state ? state->hash : 0;
}

const std::string& Animator::CurrentStateName() const {
    const State* state = Current();
    return state ? state->name : kNoState;
}

bool Animator::IsName(const std::string& name) const {
    const State* state = Current();
    return state && state->hash == StringToHash(name);
}

float Animator::NormalizedTime() const {
    const State* state = Current();
    if (!state) return 0.0f;
    // A clip without length is over as soon as it starts.
    if (state->clip.length <= 0.0f) return 1.0f;
    return static_cast<float>(elapsed_ / state->clip.length);
}

void Animator::OnEnable() {
    // Only the first enable picks the default state; a later one carries on from the stored time.
    if (entered_) return;
    entered_ = true;
    if (current_ < 0 && !defaultState.empty()) Play(defaultState);
}

void Animator::Update() {
    if (current_ < 0) return;
    const Time& time = engine().time;
    const float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
    // A negative speed plays backwards but stops at the start: 0.1 s with a step of -0.2 s becomes
    // 0.
    elapsed_ = std::max(0.0, elapsed_ + static_cast<double>(dt) * speed);
    ApplyPose();
}

void Animator::ApplyPose() {
    const State* state = Current();
    if (!state) return;
    const AnimationClip& clip = state->clip;
    double at = 0.0;
    if (clip.length > 0.0f)
        at = clip.loop ? std::fmod(elapsed_, clip.length) : std::min<double>(elapsed_, clip.length);
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        if (GameObject* target = targets_[i].Get(); target && track.apply)
            track.apply(*target, track.Evaluate(static_cast<float>(at)));
    }
}

}  // namespace engine
