#pragma once
// A keyframed curve of one float over time, evaluated the way animation curves
// are in the usual engines: a cubic Hermite segment between two keys, shaped by
// the first key's out tangent and the second key's in tangent, and clamped to the
// first and last values outside the keys.

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    /// slope (value per unit of time) arriving at the key; infinite makes the segment before it a step
    float inTangent = 0;
    /// slope leaving the key; infinite holds the key's value until the next key
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// keys are sorted by time; of two keys at the same time the first one given is kept
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// a flat curve of `value` from t0 to t1
    static AnimationCurve Constant(float t0, float t1, float value);
    /// a straight line from (t0, v0) to (t1, v1)
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    /// 0 without keys; the only key's value with one key
    float Evaluate(float time) const;

    /// Inserts a key in time order; -1 (and nothing added) when a key already sits at that time.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    void RemoveKey(int index);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

private:
    std::vector<Keyframe> keys_;
};

} // namespace engine
