#pragma once
// Small components on scenery and effect objects of the road pieces and menus:
// clean-up behind the vehicle, a body frozen until the vehicle comes near, a pulsing
// emission, a flickering particle light, a mirrored text and scrolling tracks.

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/ui/Text.h"

#include <vector>

namespace engine {
class ParticleSystem;
class Renderer;
class Rigidbody;
class VehicleController;
} // namespace engine

namespace game {

/// Removes its object once it lies farther behind the vehicle than the run's
/// visibility plus the dead line's buffer. Idle outside a run (a menu scene).
class AutoDestroy : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
};

/// Pulses the emission colour of the object's own material instance to `color` and
/// back: `loops` passes of `duration` seconds (50 pulses by default), then it rests at
/// the start colour.
class FlashMaterial : public engine::Behaviour {
public:
    engine::LoopType loopType = engine::LoopType::Yoyo;
    engine::Color color = engine::Color::white();
    float duration = 0.5f;
    int loops = 100;
    void Start() override;
};

/// Flickers the light of a particle system: each frame the lights' intensity
/// multiplier is the average of the last `smoothing` draws in [1, factor].
class ParticleSystemListFlicker : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleSystem> particle;
    float factor = 1.5f;
    int smoothing = 5;
    /// the last draws, oldest first (a ring kept at `smoothing` entries)
    std::vector<float> smoothQueue;
    float lastSum = 0;

    /// empties the queue (the editor's reset)
    void Reset();
    /// the multiplier as last set
    float intensity() const { return intensity_; }

    void Start() override;
    void Update() override;

private:
    size_t head_ = 0; // index of the oldest draw once the ring is full
    float intensity_ = 1;
};

/// Keeps the object's rigid body frozen (kinematic) while it stands more than 5 m
/// ahead of the player's vehicle; it falls and moves once the vehicle comes near.
class RigidbodyHelper : public engine::Behaviour {
public:
    /// the object's rigid body, taken when it first runs
    engine::Ref<engine::Rigidbody> rb;
    static constexpr float kFreezeAhead = 5;
    void Start() override;
    void FixedUpdate() override;
};

/// Mirrors another text each physics step (a drop shadow under its text, say).
class TextSync : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Text> targetText;
    /// the object's own text, taken when it first runs
    engine::Ref<engine::ui::Text> thisText;
    void Start() override;
    void FixedUpdate() override;
};

/// Scrolls the textures of a tracked vehicle's two tracks with its throttle.
class VehicleContinuousTrack : public engine::Behaviour {
public:
    engine::Ref<engine::VehicleController> vc;
    engine::Ref<engine::Renderer> rendLeft, rendRight;
    void FixedUpdate() override;
};

} // namespace game
