#pragma once
// Camera shake: a CameraShaker on a camera object adds a shake offset to the
// object's local pose just before rendering (Phase::PostLateUpdate) and takes it
// off again at the start of the next frame (Phase::FrameStart), so game code never
// sees the offset and the camera never drifts. When something else has moved the
// camera in between, its pose stands and nothing is taken off.
//
// Presets are data: content builds them in code or reads them from JSON:
//   {"strength": 1, "frequency": 12, "fadeIn": 0.05, "sustain": 0.2, "fadeOut": 0.6,
//    "positionInfluence": [0.2, 0.2, 0.1], "rotationInfluence": [1, 1, 2]}

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace engine {

struct ShakePreset {
    /// multiplies both influences
    float strength = 1;
    /// oscillations per second
    float frequency = 10;
    /// seconds of ramp up, full shake, and ramp down; sustain < 0 shakes until stopped
    float fadeIn = 0.05f;
    float sustain = 0.2f;
    float fadeOut = 0.5f;
    /// largest offset per local axis at strength 1, metres
    Vector3 positionInfluence{0.15f, 0.15f, 0.15f};
    /// largest turn per local axis at strength 1, degrees
    Vector3 rotationInfluence{1, 1, 1};

    float Duration() const { return sustain < 0 ? INFINITY : fadeIn + sustain + fadeOut; }
    /// 0..1 envelope at `t` seconds into the shake
    float Envelope(float t) const;
    /// missing keys keep their defaults; none when `j` is not an object or a value has the wrong type
    static std::optional<ShakePreset> FromJson(const nlohmann::json& j);
};

class CameraShaker : public Behaviour {
public:
    /// unscaled time keeps shaking while the game is paused
    bool useUnscaledTime = false;

    /// starts a shake on this camera; shakes add up
    void Shake(const ShakePreset& preset);
    /// every enabled shaker in the loaded scenes
    static void ShakeAll(const ShakePreset& preset);
    /// ends every shake at once
    void StopAll();
    int activeShakes() const { return static_cast<int>(shakes_.size()); }
    /// offset this frame would add (local position, local rotation)
    Vector3 currentPositionOffset() const { return posOffset_; }
    Vector3 currentRotationOffset() const { return rotOffset_; }

    void OnEnable() override;
    void OnDisable() override;

    // driven by the frame hooks
    void Apply();
    void Restore();

private:
    struct Instance {
        ShakePreset preset;
        float time = 0;
        float phase[6];
    };
    std::vector<Instance> shakes_;
    Vector3 posOffset_{}, rotOffset_{};
    bool applied_ = false;
    Vector3 basePosition_{};
    Quaternion baseRotation_{};
    Vector3 appliedPosition_{};
    Quaternion appliedRotation_{};
};

} // namespace engine
