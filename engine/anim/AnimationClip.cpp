/*
 * Builds clips whose keys and events are kept in time order, which evaluation and the clip's
 * length rest on. The position, rotation and scale setters split vector keys into three
 * single-axis curves and pass each to SetCurve, which sorts them and replaces a curve with the
 * same path and property. Keys written straight into a curve must already be sorted.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

float ClipCurve::EvaluateStep(float time) const {
    if (keys.empty()) return 0;
    // Finds the first key later than `time`, so a key exactly at `time` already counts: with keys
    // at 0 and 2, time 1.9 gives the first value and time 2 the second.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const ClipKeyframe& k) { return t < k.time; });
    return it == keys.begin() ? keys.front().value : (it - 1)->value;
}

float AnimationClip::Length() const {
    if (length > 0) return length;
    float l = 0;
    for (auto& c : curves)
        if (!c.curve.keys.empty()) l = std::max(l, c.curve.keys.back().time);
    for (auto& e : events) l = std::max(l, e.time);
    return l;
}

void AnimationClip::SetCurve(const std::string& path, ClipProperty property, std::vector<ClipKeyframe> keys) {
    std::sort(keys.begin(), keys.end(), [](const ClipKeyframe& a, const ClipKeyframe& b) { return a.time < b.time; });
    for (auto& c : curves)
        if (c.path == path && c.property == property) {
            c.curve.keys = std::move(keys);
            return;
        }
    curves.push_back({path, property, {std::move(keys)}});
}

namespace {
void SetVectorCurve(AnimationClip& clip, const std::string& path, ClipProperty first,
                    const std::vector<std::pair<float, Vector3>>& keys) {
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<ClipKeyframe> k;
        k.reserve(keys.size());
        for (auto& [t, v] : keys) k.push_back({t, v[axis]});
        // Counts on X, Y and Z standing next to each other in ClipProperty: RotationX plus 2 is
        // RotationZ.
        clip.SetCurve(path, static_cast<ClipProperty>(static_cast<int>(first) + axis), std::move(k));
    }
}
} // namespace

void AnimationClip::SetPositionCurve(const std::string& path, const std::vector<std::pair<float, Vector3>>& keys) {
    SetVectorCurve(*this, path, ClipProperty::PositionX, keys);
}
void AnimationClip::SetRotationCurve(const std::string& path,
                                     const std::vector<std::pair<float, Vector3>>& eulerKeys) {
    SetVectorCurve(*this, path, ClipProperty::RotationX, eulerKeys);
}
void AnimationClip::SetScaleCurve(const std::string& path, const std::vector<std::pair<float, Vector3>>& keys) {
    SetVectorCurve(*this, path, ClipProperty::ScaleX, keys);
}

void AnimationClip::AddEvent(float time, std::string function, MessageArg argument) {
    AnimationEvent e{time, std::move(function), std::move(argument)};
    // Lands behind events already at the same time, so those keep the order they were added in.
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(at, std::move(e));
}

} // namespace engine
