#pragma once
// Animator: plays an AnimatorController on its object and the children below it.
//
// Each update (Phase::Animation, or the physics step with AnimatePhysics), per
// layer: the state's clock advances by delta x animator speed x state speed; the
// events its clip passes are sent to the object (SendMessage), each once per pass
// of the clip; then transitions are checked (any-state ones first), and a taken
// transition cross-fades over its duration and consumes the triggers it used.
// Finally the layers are blended in order, each over those below by its weight
// (override), and written to the transforms. Channels no layer animates are left
// alone. A disabled animator is paused where it stands.
//
// Bad input is soft: a parameter that the controller lacks is ignored with one
// warning per name; a clip path that does not resolve logs once and is skipped.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Transform;

enum class AnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };

struct AnimatorStateInfo {
    std::string name;
    /// clock in clip lengths: 1.5 is halfway through the second pass
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Behaviour {
public:
    /// the state machine; set before the animator first runs, or call Rebind()
    std::shared_ptr<const AnimatorController> controller;
    /// humanoid bone map; empty for a non-humanoid figure
    Avatar avatar;
    bool applyRootMotion = false;
    /// playback multiplier over every state
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    /// when set, root motion is handed here instead of moving the transform
    /// (world-space displacement and turn of this update)
    std::function<void(Vector3 deltaPosition, Quaternion deltaRotation)> onAnimatorMove;

    // parameters
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // layers
    int layerCount() const { return static_cast<int>(layers_.size()); }
    /// -1 when absent
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    /// clamped to [0, 1]; layer 0 stays at 1
    void SetLayerWeight(int layer, float weight);

    // states
    /// switches at once, without a cross-fade; layer -1 finds the first layer that
    /// has the state; normalizedTime is where the clock starts
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    /// cross-fades into the state over `seconds`
    void CrossFade(std::string_view stateName, float seconds, int layer = -1);
    /// the state being left while a cross-fade runs, else the state playing
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// the state being entered during a cross-fade (empty name otherwise)
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // humanoid
    bool isHuman() const { return !avatar.bones.empty(); }
    /// the transform of a bone, or null when the map or the hierarchy lacks it
    Transform* GetBoneTransform(HumanBodyBones bone) const;

    /// displacement and turn that root motion gave in the last update (world space)
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }

    /// forgets cached bindings and the rest pose, and resets parameters and states
    void Rebind();
    /// advances by `dt` seconds now (the frame hook does this each update)
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Param {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        int state = -1;
        float time = 0; // seconds on the state's clock
        int prevState = -1;
        float prevTime = 0;
        float fadeElapsed = 0;
        float fadeDuration = 0;
        float weight = 0;
        bool entered = false; // the clock has run at least once (events at time 0 fired)
    };
    struct Rest {
        Vector3 position, euler, scale;
        bool active;
    };
    struct Channel {
        Transform* transform;
        ClipProperty property;
        float value;
    };

    void EnsureSetUp();
    Param* FindParam(std::string_view name, AnimatorParameterType type);
    const Param* FindParam(std::string_view name, AnimatorParameterType type) const;
    void WarnOnce(std::string_view parameter) const;
    void WarnOnceAbout(std::string_view kind, std::string_view name, std::string_view problem) const;
    int FindState(int layer, std::string_view name) const;
    const AnimatorState* StateAt(int layer, int state) const;
    float StateSpeed(const AnimatorState& s) const;
    bool ConditionsHold(const AnimatorTransition& t, const LayerRun& run, const AnimatorState& s) const;
    void TakeTransition(int layer, const AnimatorTransition& t);
    void FireEvents(const AnimationClip& clip, float from, float to, bool includeStart);
    void Sample(const AnimationClip& clip, float time, std::vector<Channel>& out);
    /// the state's pose at `time` (its clip, or its blend tree)
    void SampleState(const AnimatorState& s, float time, std::vector<Channel>& out);
    /// root motion of the state, per unit of its speed
    void RootOf(const AnimatorState& s, Vector3& velocity, float& turn) const;
    /// the two blend motions around the parameter and the share of the second
    struct Blend {
        const BlendMotion* a = nullptr;
        const BlendMotion* b = nullptr;
        float t = 0;
    };
    Blend BlendAt(const AnimatorState& s) const;
    /// out = out (or the rest value) blended toward `src` by w
    void Mix(std::vector<Channel>& out, const std::vector<Channel>& src, float w);
    float RestValue(Transform* t, ClipProperty p);
    const std::vector<Ref<Transform>>& Bind(const AnimationClip& clip);
    void Write(const std::vector<Channel>& pose);
    Rest& RestOf(Transform* t);
    void StepLayer(int layer, float dt, Vector3& rootVelocity, float& rootTurn);

    std::vector<std::pair<std::string, Param>> params_;
    std::vector<LayerRun> layers_;
    std::unordered_map<const AnimationClip*, std::vector<Ref<Transform>>> bindings_;
    std::unordered_map<Transform*, Rest> rest_;
    mutable std::set<std::string, std::less<>> warned_;
    const AnimatorController* setUpFor_ = nullptr;
    Vector3 deltaPosition_{};
    Quaternion deltaRotation_{};
    std::vector<Channel> pose_, layerPose_, fadePose_, blendPose_;
};

} // namespace engine
