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

#include <cstdint>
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
    /// one transform that some clip animates, with its rest rotation
    struct Slot {
        Ref<Transform> transform;
        Vector3 restEuler;
        /// the last rotation written (normalized, as the transform keeps it) and the angles
        /// it was made from: a bone held still skips the conversion
        Vector3 lastEuler;
        Quaternion lastRotation;
        bool written = false;
    };
    /// one animated property of one slot, with its rest value
    struct Channel {
        int slot;
        ClipProperty property;
        float rest;
    };
    /// values per channel index; a channel is in the pose when its stamp is the pose's
    /// generation, and `order` lists them in the order they were first set
    struct Pose {
        std::vector<float> value;
        std::vector<uint32_t> stamp;
        std::vector<int> order;
        uint32_t generation = 1;
        void Clear();
        /// makes room for `channels` channels
        void Fit(size_t channels) {
            if (value.size() < channels) {
                value.resize(channels);
                stamp.resize(channels, 0);
            }
        }
        bool Has(int channel) const {
            return static_cast<size_t>(channel) < stamp.size() && stamp[channel] == generation;
        }
        /// the channel must fit
        void Set(int channel, float v) {
            if (stamp[channel] != generation) {
                stamp[channel] = generation;
                order.push_back(channel);
            }
            value[channel] = v;
        }
    };
    /// a slot's pending write in Write
    struct SlotWrite {
        uint32_t stamp = 0;
        /// position, Euler angles and scale, by ClipProperty
        float values[9] = {};
        /// which of `values` the pose sets, by ClipProperty
        int mask = 0;
        int active = -1;
    };

    /// parameter indices that a state and its transitions use, found once per controller:
    /// -1 where the name does not resolve to a usable parameter (the by-name path then
    /// gives the value and the warning), -2 where the state names none
    struct TransitionLinks {
        std::vector<int> conditions;
    };
    struct StateLinks {
        int speedParameter = -2;
        int blendParameter = -2;
        std::vector<TransitionLinks> transitions;
    };
    struct LayerLinks {
        int firstState = 0; // index into stateLinks_
        std::vector<TransitionLinks> anyState;
    };

    void EnsureSetUp();
    void Link();
    const StateLinks& LinksOf(const AnimatorState& s) const;
    /// a number parameter's value by index, or by name where the index is -1
    float NumberAt(int index, const std::string& name) const;
    Param* FindParam(std::string_view name, AnimatorParameterType type);
    const Param* FindParam(std::string_view name, AnimatorParameterType type) const;
    void WarnOnce(std::string_view parameter) const;
    void WarnOnceAbout(std::string_view kind, std::string_view name, std::string_view problem) const;
    int FindState(int layer, std::string_view name) const;
    const AnimatorState* StateAt(int layer, int state) const;
    float StateSpeed(const AnimatorState& s) const;
    bool ConditionsHold(const AnimatorTransition& t, const TransitionLinks& links, const LayerRun& run,
                        const AnimatorState& s) const;
    void TakeTransition(int layer, const AnimatorTransition& t);
    void FireEvents(const AnimationClip& clip, float from, float to, bool includeStart);
    void Sample(const AnimationClip& clip, float time, Pose& out);
    /// the state's pose at `time` (its clip, or its blend tree)
    void SampleState(const AnimatorState& s, float time, Pose& out);
    /// root motion of the state, per unit of its speed
    void RootOf(const AnimatorState& s, Vector3& velocity, float& turn) const;
    /// the two blend motions around the parameter and the share of the second
    struct Blend {
        const BlendMotion* a = nullptr;
        const BlendMotion* b = nullptr;
        float t = 0;
    };
    Blend BlendAt(const AnimatorState& s) const;
    /// out = out (or the rest value) blended toward `src` by w; with easeToRest, what
    /// only `out` has eases toward the rest pose by w as well
    void Mix(Pose& out, const Pose& src, float w, bool easeToRest);
    /// the channel of each of the clip's curves (-1 where its path does not resolve)
    const std::vector<int>& Bind(const AnimationClip& clip);
    int ChannelOf(Transform* t, ClipProperty p);
    void Write(const Pose& pose);
    Rest& RestOf(Transform* t);
    void StepLayer(int layer, float dt, Vector3& rootVelocity, float& rootTurn);

    std::vector<std::pair<std::string, Param>> params_;
    std::vector<LayerRun> layers_;
    std::vector<LayerLinks> layerLinks_;
    std::vector<StateLinks> stateLinks_;
    std::unordered_map<const AnimationClip*, std::vector<int>> bindings_;
    std::vector<Slot> slots_;
    std::vector<Channel> channels_;
    std::unordered_map<Transform*, Rest> rest_;
    mutable std::set<std::string, std::less<>> warned_;
    const AnimatorController* setUpFor_ = nullptr;
    Vector3 deltaPosition_{};
    Quaternion deltaRotation_{};
    Pose pose_, layerPose_, fadePose_, blendPose_;
    std::vector<SlotWrite> writes_;
    std::vector<int> writeOrder_;
    uint32_t writeStamp_ = 0;
};

} // namespace engine
