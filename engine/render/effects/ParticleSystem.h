#pragma once
// ParticleSystem: emits, moves and ages simple point particles; the renderer draws
// them (this module is the model and the simulation only).
//
// The simulation runs once per physics step (Phase::Physics, after the physics
// world has stepped), so it pauses with the time scale and sees the colliders
// where the step left them; main.useUnscaledTime moves it to real frame time.
// Each step: the system clock advances (wrapping when looping, ending emission
// otherwise), new particles are emitted (rate over time and bursts), then every
// particle ages, falls by the gravity modifier and moves.
//
// Every random draw goes through engine::Random: the gameplay stream for systems
// that collide, the effects stream for the rest.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

#include <cstdint>
#include <vector>

namespace engine {

class Collider;
class GameObject;

/// A constant, or a range drawn uniformly per particle.
struct MinMax {
    float constant = 0;
    float constantMin = 0;
    float constantMax = 0;
    bool range = false;

    MinMax() = default;
    MinMax(float v) : constant(v), constantMin(v), constantMax(v) {}
    static MinMax Between(float a, float b) {
        MinMax m(a);
        m.constantMin = a;
        m.constantMax = b;
        m.range = true;
        return m;
    }
    float Draw(Random::Generator& g) const;
};

/// A colour, or a range between two colours drawn per particle.
struct MinMaxColor {
    Color color = Color::white();
    Color colorMax = Color::white();
    bool range = false;

    MinMaxColor() = default;
    MinMaxColor(Color c) : color(c), colorMax(c) {}
    Color Draw(Random::Generator& g) const;
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Cone, Sphere, Box };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleSystemMain {
    /// seconds of one emission cycle
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    /// seconds
    MinMax startLifetime = 5;
    /// metres per second along the shape's direction; set it at run time as
    /// main.startSpeed = 30 and read main.startSpeed.constant
    MinMax startSpeed = 5;
    /// metres (diameter)
    MinMax startSize = 1;
    MinMaxColor startColor;
    /// multiplies the physics gravity (Physics::gravity); 0 floats
    float gravityModifier = 0;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    int maxParticles = 1000;
    /// multiplies the step time
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
};

struct ParticleBurst {
    /// seconds into each cycle
    float time = 0;
    int count = 30;
    /// times the burst repeats, `repeatInterval` seconds apart
    int cycleCount = 1;
    float repeatInterval = 0.01f;
    /// chance that each repetition fires, 0..1
    float probability = 1;
};

struct ParticleEmission {
    bool enabled = true;
    /// particles per second
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
};

/// Where particles start and which way they fly, in the system's own axes
/// (offset by `position` and `rotation`). Cone: from a disc of `radius` across z,
/// opening by `angle` degrees; sphere: from inside the ball, outward; box: from
/// inside the box of `scale`, along +z.
struct ParticleShape {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25;
    float radius = 1;
    Vector3 scale{1, 1, 1};
    Vector3 position{};
    Vector3 rotation{}; // Euler degrees
    /// 0: along the shape; 1: any direction
    float randomDirectionAmount = 0;
};

/// Each particle may carry a point light; the renderer reads them with GetLights.
struct ParticleLights {
    bool enabled = false;
    /// share of particles that carry a light, 0..1
    float ratio = 1;
    int maxLights = 20;
    float intensity = 1;
    float range = 5;
    Color color = Color::white();
    bool useParticleColor = true;
    /// multiplies every light's intensity (flicker effects drive this)
    float intensityMultiplier = 1;
    float rangeMultiplier = 1;
};

/// High: each particle sweeps a sphere; Medium: a ray through its centre that
/// reaches one radius further, the particle then resting one radius off the
/// surface (four times cheaper; misses only a sphere's grazing side contacts).
enum class ParticleCollisionQuality { High, Medium };

/// Particles collide with the colliders of the physics world (triggers aside).
/// A particle is a sphere of its size times radiusScale; each step it sweeps
/// from where it was to where it moves, and at a hit it bounces (the speed along
/// the normal times `bounce`, then all of it times 1 - `dampen`) and loses
/// `lifetimeLoss` of its start lifetime (1 kills it at its first hit).
struct ParticleCollision {
    bool enabled = false;
    /// physics layers the particles hit (bit n = layer n)
    int collidesWith = ~0;
    float bounce = 1;
    float dampen = 0;
    float lifetimeLoss = 0;
    /// particles slower than this after a hit die, metres per second
    float minKillSpeed = 0;
    /// collision radius = size / 2 x radiusScale
    float radiusScale = 1;
    ParticleCollisionQuality quality = ParticleCollisionQuality::Medium;
    /// report OnParticleCollision to the system's components and the struck object's
    bool sendCollisionMessages = true;
};

/// One particle's hit in the last simulation step.
struct ParticleCollisionEvent {
    /// world point on the struck collider's surface
    Vector3 intersection;
    /// surface normal there, pointing back toward the particle
    Vector3 normal;
    /// the particle's world velocity as it struck, metres per second
    Vector3 velocity;
    /// the collider that was struck (null once destroyed)
    Ref<Component> colliderComponent;
};

struct Particle {
    /// in the simulation space
    Vector3 position;
    Vector3 velocity;
    /// seconds
    float startLifetime = 0;
    float remainingLifetime = 0;
    float size = 1;
    Color color;
    uint32_t randomSeed = 0;
};

struct ParticleLight {
    Vector3 position; // world
    Color color;
    float intensity = 0;
    float range = 0;
};

class ParticleSystem : public Behaviour {
public:
    ParticleSystemMain main;
    ParticleEmission emission;
    ParticleShape shape;
    ParticleLights lights;
    ParticleCollision collision;

    /// starts (or resumes) emitting; a stopped system starts a new cycle at time 0;
    /// `withChildren` also plays the systems below
    void Play(bool withChildren = true);
    /// stops emitting; live particles fly on unless the behaviour clears them
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    /// removes every live particle
    void Clear(bool withChildren = true);
    /// emits `count` particles now, playing or not
    void Emit(int count);

    /// playing: emitting, or a finished one-shot whose particles still live
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    /// true while it plays or has live particles
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    /// seconds into the current cycle
    float time() const { return static_cast<float>(time_); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// position of particle i in world space
    Vector3 WorldPosition(const Particle& p) const;
    /// the lights the lights module gives this frame (cleared first)
    void GetLights(std::vector<ParticleLight>& out) const;

    /// the last step's hits on `other` (the struck collider's object), into a
    /// caller-owned list: cleared first, no allocation once it has grown. Returns
    /// how many.
    int GetCollisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& out) const;
    /// hits of the last step on any object
    int collisionEventCount() const { return static_cast<int>(hits_.size()); }

    /// one simulation step of `dt` seconds (the frame hooks call this)
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// every enabled system of the live runtime, oldest first (the renderer's list);
    /// `out` is cleared first
    static void CollectEnabled(std::vector<ParticleSystem*>& out);

private:
    template <class F>
    void ForEachSystem(bool withChildren, F fn);
    void EmitOne();
    /// colliding particles can hit what gameplay sees, so they draw from the gameplay stream;
    /// the rest are looks only and draw from the effects stream
    Random::Generator& Stream() const;
    void RunBursts(double from, double to);
    /// sweeps the particle from `from` to its new position (both in the
    /// simulation space); false when the hit killed it
    bool Collide(Particle& p, Vector3 from);
    /// finds the colliders near the cloud; false when there are none
    bool PrepareCollisions(float dt);
    void DispatchCollisions();

    struct Hit {
        ParticleCollisionEvent event;
        GameObject* other; // compared only; events are rebuilt every step
    };
    std::vector<Hit> hits_;
    std::vector<Ref<GameObject>> struck_; // distinct objects of this step, for the messages
    struct Candidate {
        Vector3 min, max;
    };
    std::vector<Candidate> candidates_;
    std::vector<Collider*> overlap_;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    bool playedOnce_ = false;
    // double: a second of 0.02 s steps must add up to exactly one cycle
    double time_ = 0;
    double emitCredit_ = 0;
};

} // namespace engine
