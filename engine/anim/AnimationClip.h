#pragma once
// Animation data: keyframed curves on child paths, events at given times, and the
// state machine (controller) that an Animator plays. Plain data, shared between
// animators; content builds it in code.

#include "engine/core/Math.h"
#include "engine/core/Methods.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct ClipKeyframe {
    float time = 0;  // seconds
    float value = 0;
};

/// Linear between keys, held flat before the first and after the last.
struct ClipCurve {
    std::vector<ClipKeyframe> keys; // in time order
    float Evaluate(float time) const {
        if (keys.empty()) return 0;
        if (time <= keys.front().time) return keys.front().value;
        if (time >= keys.back().time) return keys.back().value;
        auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](float t, const ClipKeyframe& k) { return t < k.time; });
        const ClipKeyframe& b = *it;
        const ClipKeyframe& a = *(it - 1);
        float span = b.time - a.time;
        return span <= 0 ? b.value : a.value + (b.value - a.value) * ((time - a.time) / span);
    }
    /// the value of the last key at or before `time` (on/off curves)
    float EvaluateStep(float time) const;
};

/// What a curve drives on the transform at its path. Rotations are local Euler
/// angles in degrees; Active is on above 0.5.
enum class ClipProperty {
    PositionX, PositionY, PositionZ,
    RotationX, RotationY, RotationZ,
    ScaleX, ScaleY, ScaleZ,
    Active,
};

struct CurveBinding {
    /// child path from the animator's object ("Body/Rotor"); empty for the object itself
    std::string path;
    ClipProperty property = ClipProperty::PositionX;
    ClipCurve curve;
};

/// Calls the by-name method `function` on the animator's object (SendMessage).
struct AnimationEvent {
    float time = 0; // seconds into the clip
    std::string function;
    MessageArg argument;
};

struct AnimationClip {
    std::string name;
    /// seconds; 0 takes the last key or event time
    float length = 0;
    bool loop = true;
    std::vector<CurveBinding> curves;
    std::vector<AnimationEvent> events; // in time order
    /// root motion: metres per second in the animator object's own axes, and
    /// degrees per second about its up axis (applied when applyRootMotion is on)
    Vector3 rootVelocity{};
    float rootTurnSpeed = 0;

    float Length() const;
    /// a curve per axis from (time, local position) keys
    void SetPositionCurve(const std::string& path, const std::vector<std::pair<float, Vector3>>& keys);
    void SetRotationCurve(const std::string& path, const std::vector<std::pair<float, Vector3>>& eulerKeys);
    void SetScaleCurve(const std::string& path, const std::vector<std::pair<float, Vector3>>& keys);
    void SetCurve(const std::string& path, ClipProperty property, std::vector<ClipKeyframe> keys);
    void AddEvent(float time, std::string function, MessageArg argument = {});
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

/// If: a bool is true or a trigger is set; IfNot: a bool is false; the others
/// compare a float or int parameter with `threshold`.
struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions; // all must hold
    /// when set, the transition waits until the state's normalised time reaches exitTime
    bool hasExitTime = false;
    float exitTime = 1;
    /// seconds of cross-fade into the destination
    float duration = 0.1f;
};

/// One clip of a 1D blend, placed at `threshold` on the blend parameter.
struct BlendMotion {
    float threshold = 0;
    std::shared_ptr<const AnimationClip> clip;
};

struct AnimatorState {
    std::string name;
    /// may be null: an empty state; with a blend tree it only supplies the events
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;
    /// a 1D blend (steering left/right...): the two motions around the float
    /// parameter's value are mixed; thresholds in rising order. The state's clock
    /// runs in the first motion's length and the others keep in step with it.
    std::string blendParameter;
    std::vector<BlendMotion> blendTree;
    /// a float parameter that multiplies the speed; empty for none
    std::string speedParameter;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    /// weight at start; layer 0 always plays at full weight
    float defaultWeight = 0;
    std::vector<AnimatorState> states;
    /// empty: the first state
    std::string defaultState;
    /// checked from every state, before the state's own transitions
    std::vector<AnimatorTransition> anyStateTransitions;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
};

/// Bones of a humanoid figure that game code looks up by role.
enum class HumanBodyBones {
    Hips, Spine, Chest, UpperChest, Neck, Head,
    LeftShoulder, LeftUpperArm, LeftLowerArm, LeftHand,
    RightShoulder, RightUpperArm, RightLowerArm, RightHand,
    LeftUpperLeg, LeftLowerLeg, LeftFoot,
    RightUpperLeg, RightLowerLeg, RightFoot,
};

/// Bone role -> child path from the animator's object.
struct Avatar {
    std::vector<std::pair<HumanBodyBones, std::string>> bones;
};

} // namespace engine
