/*
 * Builds animation tracks and samples them at a given time. Both factories end in Custom, which
 * sorts the keys, and Evaluate relies on that order for its binary search, so keys edited
 * afterwards must stay sorted.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"

namespace engine {

float AnimationTrack::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than `time`. The two checks above ensure that it exists and has a
    // predecessor. With keys 0:0, 1:10 and 3:20, time 2 falls between the last two and gives 10 +
    // 10 * 0.5 = 15.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    return span > 0.0f ? a.value + (b.value - a.value) * ((time - a.time) / span) : b.value;
}

AnimationTrack AnimationTrack::OfTransform(std::string path, TrackProperty property,
                                           std::vector<Keyframe> keys) {
    Applier apply;
    switch (property) {
        case TrackProperty::UniformScale:
            apply = [](GameObject& o, float v) { o.transform.localScale = {v, v, v}; };
            break;
        case TrackProperty::ScaleX:
            apply = [](GameObject& o, float v) { o.transform.localScale.x = v; };
            break;
        case TrackProperty::ScaleY:
            apply = [](GameObject& o, float v) { o.transform.localScale.y = v; };
            break;
        case TrackProperty::PositionX:
            apply = [](GameObject& o, float v) { o.transform.localPosition.x = v; };
            break;
        case TrackProperty::PositionY:
            apply = [](GameObject& o, float v) { o.transform.localPosition.y = v; };
            break;
        case TrackProperty::Rotation:
            apply = [](GameObject& o, float v) { o.transform.localRotation = v; };
            break;
    }
    return Custom(std::move(path), std::move(apply), std::move(keys));
}

AnimationTrack AnimationTrack::Custom(std::string path, Applier apply, std::vector<Keyframe> keys) {
    // A stable sort keeps keys of equal time in the order given, so a pair in mid-track makes a
    // step from the first value to the second.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return AnimationTrack{std::move(path), std::move(apply), std::move(keys)};
}

}  // namespace engine
