#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

struct Keyframe {
    float time = 0.0f;  // seconds from the start of the clip
    float value = 0.0f;
};

// The transform properties a track can drive without help; anything else (a canvas group's alpha, an
// image's colour) is reached through a custom applier, so clips need not know the UI module.
enum class TrackProperty { UniformScale, ScaleX, ScaleY, PositionX, PositionY, Rotation };

// One animated float: keyframes interpolated linearly (held flat before the first and after the last)
// and an applier that writes the value onto the object the path names.
struct AnimationTrack {
    using Applier = std::function<void(GameObject& target, float value)>;

    // Names of children below the animator's object, separated by '/'; empty for the object itself.
    std::string path;
    Applier apply;
    std::vector<Keyframe> keys;  // in time order

    float Evaluate(float time) const;

    static AnimationTrack OfTransform(std::string path, TrackProperty property, std::vector<Keyframe> keys);
    static AnimationTrack Custom(std::string path, Applier apply, std::vector<Keyframe> keys);
};

// What one animator state plays.
struct AnimationClip {
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

}  // namespace engine
