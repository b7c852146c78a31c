/*
 * Emits, moves and collides particles on the CPU. Enabled systems sit in the list of
 * ParticleWorld, whose two runtime hooks call Simulate on the physics clock or on unscaled frame
 * time. One Simulate first emits for the time that passed, then ages, moves and collides the
 * particles, and last sends collision messages. Play, Stop and Pause merely set the flags Simulate
 * reads. Particles are stored in world or local space according to main.simulationSpace, while
 * collision work is done in world space.
 */
#include "engine/render/effects/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---- the step hooks ------------------------------------------------------------------

namespace {

/// Steps every enabled particle system: in the physics step, or each frame on real
/// time for the ones that ask for it.
class ParticleWorld final : public RuntimeSystem {
public:
    ParticleWorld() {
        Runtime& r = Runtime::Get();
        // late in the step: after the physics world has moved its bodies
        stepHook_ = r.AddHook(Phase::Physics, [this] { Pass(false, Time::fixedDeltaTime); }, 100);
        frameHook_ = r.AddHook(Phase::Animation, [this] { Pass(true, Time::unscaledDeltaTime); }, 20);
    }
    ~ParticleWorld() override {
        // The hooks capture this object and must go before it does, unless the runtime holding
        // them no longer exists.
        if (Runtime::Exists()) {
            Runtime::Get().RemoveHook(stepHook_);
            Runtime::Get().RemoveHook(frameHook_);
        }
    }
    void Add(ParticleSystem* p) { list_.emplace_back(p); }
    // Appends without clearing; blanked entries and destroyed systems are passed over.
    void Collect(std::vector<ParticleSystem*>& out) const {
        for (const auto& r : list_)
            if (ParticleSystem* p = r.get()) out.push_back(p);
    }
    // Blanks the entry instead of erasing it, because a collision message sent from within Pass
    // may disable a system, and erasing would shift the entries under that loop. Pass removes the
    // blanks afterwards.
    void Remove(ParticleSystem* p) {
        for (auto& r : list_)
            if (r.get() == p) r.reset();
        dirty_ = true;
    }

private:
    void Pass(bool unscaled, float dt) {
        // The count is fixed at the start, so a system enabled during the pass waits for the next
        // one. Access goes by index because such an addition can move the list's memory.
        for (size_t i = 0, n = list_.size(); i < n; ++i) {
            ParticleSystem* p = list_[i].get();
            if (p && p->main.useUnscaledTime == unscaled) p->Simulate(dt);
        }
        if (dirty_) {
            std::erase_if(list_, [](const Ref<ParticleSystem>& r) { return !r; });
            dirty_ = false;
        }
    }

    std::vector<Ref<ParticleSystem>> list_;
    bool dirty_ = false;
    int stepHook_ = 0, frameHook_ = 0;
};

// clock values this close to a moment count as on it (rounding of summed steps)
constexpr double kSlack = 1e-6;

} // namespace

// A plain constant takes no number from the generator, so it does not shift the draws that follow.
float MinMax::Draw(Random::Generator& g) const { return range ? g.Range(constantMin, constantMax) : constant; }

Color MinMaxColor::Draw(Random::Generator& g) const {
    if (!range) return color;
    // One random number serves all channels, so the result lies on the line between the two
    // colours and is not a mix picked per channel.
    return Color::Lerp(color, colorMax, g.value());
}

// ---- lifecycle and control ------------------------------------------------------------

void ParticleSystem::Awake() {
    // playedOnce_ keeps this from overriding earlier calls: a system played and then stopped
    // before Awake stays stopped.
    if (main.playOnAwake && !playedOnce_) Play(false);
}
void ParticleSystem::OnEnable() { Runtime::Get().System<ParticleWorld>().Add(this); }
void ParticleSystem::OnDisable() {
    // Leaving the list halts the stepping but keeps particles, clock and flags, so enabling again
    // carries on from the same state.
    if (auto* w = Runtime::Get().FindSystem<ParticleWorld>()) w->Remove(this);
}

void ParticleSystem::CollectEnabled(std::vector<ParticleSystem*>& out) {
    out.clear();
    if (!Runtime::Exists()) return;
    if (auto* w = Runtime::Get().FindSystem<ParticleWorld>()) w->Collect(out);
    std::sort(out.begin(), out.end(),
              [](const ParticleSystem* a, const ParticleSystem* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F fn) {
    if (!withChildren || !gameObject()) {
        fn(*this);
        return;
    }
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) fn(*p);
}

// Continues a paused system where it was, leaves an emitting one alone, and otherwise starts a new
// cycle at time 0. Particles still alive from an earlier cycle are kept in all three cases.
void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& p) {
        p.playedOnce_ = true;
        if (p.paused_) {
            p.paused_ = false;
            p.playing_ = true;
            return;
        }
        if (p.playing_ && p.emitting_) return;
        // a new cycle: bursts and the rate start over
        p.playing_ = true;
        p.emitting_ = true;
        p.time_ = 0;
        p.emitCredit_ = 0;
    });
}

// Live particles go on moving and ageing, since Simulate handles them whatever playing_ says,
// unless the behaviour asks to clear them. Dropping the pause flag means that a later Play begins
// a new cycle instead of resuming.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEachSystem(withChildren, [behavior](ParticleSystem& p) {
        p.playing_ = false;
        p.emitting_ = false;
        p.paused_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& p) {
        // A stopped system is not paused, so its leftover particles keep moving.
        if (p.playing_) p.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

// Works whether or not the system is playing. Counts of zero or less do nothing, and EmitOne turns
// away what exceeds maxParticles.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

// ---- emission --------------------------------------------------------------------------

Random::Generator& ParticleSystem::Stream() const {
    // Colliding particles can send messages to other objects, so they draw from the gameplay
    // stream; the rest use the effects stream and leave the gameplay sequence alone.
    return collision.enabled ? Random::Gameplay() : Random::Effects();
}

// Picks a position and direction in the shape's space, carries them to the object's space and, for
// world simulation, on to the world. A full system returns before drawing any random number.
void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    Random::Generator& rng = Stream();
    Vector3 pos{}, dir{0, 0, 1};
    if (shape.enabled) {
        switch (shape.shapeType) {
        case ParticleSystemShapeType::Cone: {
            Vector2 u = rng.insideUnitCircle();
            float r = u.magnitude();
            // One disc sample sets both the start point and the tilt, so particles fan out from
            // the middle: with an angle of 30, a sample at r = 0.5 leans 15 degrees and one on the
            // rim the full 30.
            float theta = shape.angle * Mathf::Deg2Rad * r;
            Vector2 out = r > 1e-6f ? u / r : Vector2{0, 0};
            pos = Vector3(u.x * shape.radius, u.y * shape.radius, 0);
            dir = Vector3(out.x * std::sin(theta), out.y * std::sin(theta), std::cos(theta));
            break;
        }
        case ParticleSystemShapeType::Sphere: {
            Vector3 v = rng.insideUnitSphere();
            pos = v * shape.radius;
            // Flies outward from the centre; a sample almost at the centre has no usable direction
            // and gets a random one.
            dir = v.sqrMagnitude() > 1e-12f ? v.normalized() : rng.onUnitSphere();
            break;
        }
        case ParticleSystemShapeType::Box:
            pos = Vector3(rng.Range(-0.5f, 0.5f) * shape.scale.x, rng.Range(-0.5f, 0.5f) * shape.scale.y,
                          rng.Range(-0.5f, 0.5f) * shape.scale.z);
            dir = Vector3::forward();
            break;
        }
        // 0 keeps the shape's direction and 1 makes it fully random. The blend is shorter than a
        // unit vector, so it is normalized to keep startSpeed the actual speed.
        if (shape.randomDirectionAmount > 0)
            dir = Vector3::Lerp(dir, rng.onUnitSphere(), Mathf::Clamp01(shape.randomDirectionAmount)).normalized();
        Quaternion q = Quaternion::Euler(shape.rotation);
        // The rotation turns the shape about its own origin before the offset is added, so
        // shape.position itself is not rotated.
        pos = q * pos + shape.position;
        dir = q * dir;
    }
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        Transform* t = transform();
        pos = t->TransformPoint(pos);
        dir = t->TransformDirection(dir);
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * main.startSpeed.Draw(rng);
    p.startLifetime = std::max(0.0f, main.startLifetime.Draw(rng));
    p.remainingLifetime = p.startLifetime;
    p.size = main.startSize.Draw(rng);
    p.color = main.startColor.Draw(rng);
    p.randomSeed = rng.NextUInt();
    // A particle without lifetime is dropped only here, after its draws, so it uses up the stream
    // just as a kept one does.
    if (p.startLifetime > 0) particles_.push_back(p);
}

void ParticleSystem::RunBursts(double from, double to) {
    // bursts whose moment lies in [from, to) of this cycle
    for (const ParticleBurst& b : emission.bursts) {
        for (int k = 0; k < std::max(1, b.cycleCount); ++k) {
            // Time 1 with three cycles and an interval of 0.5 gives 1, 1.5 and 2. A cycleCount
            // below 1 still counts as one.
            double at = static_cast<double>(b.time) + k * static_cast<double>(b.repeatInterval);
            // Both ends move by the same slack, so adjoining windows neither repeat nor lose a
            // burst. With a boundary summed to 0.5000005, a burst at 0.5 is left out of the window
            // ending there and fires in the one starting there.
            if (at < from - kSlack || at >= to - kSlack) continue;
            // Rolled anew for each repetition; a probability of 1 or more draws no number.
            if (b.probability < 1 && Stream().value() > b.probability) continue;
            Emit(b.count);
        }
    }
}

// ---- simulation ------------------------------------------------------------------------

void ParticleSystem::Simulate(float dt) {
    // Returning here also leaves hits_ untouched, so the events of the last real step can still be
    // read.
    if (paused_ || dt <= 0) return;
    dt *= main.simulationSpeed;

    if (playing_ && emitting_) {
        double from = time_;
        double to = time_ + dt;
        // The lower limit keeps the loop below advancing even when the duration is set to 0.
        const double duration = std::max(main.duration, 1e-4f);
        // Splits the step at cycle ends. With a duration of 1, a clock at 0.9 and dt 0.25, the
        // first round covers 0.9 to 1 and the second 0 to 0.15, where the clock stays.
        while (true) {
            double end = std::min(to, duration);
            if (emission.enabled) {
                RunBursts(from, end);
                // Fractions carry over between steps: a rate of 10 with steps of 0.02 adds 0.2
                // each time, so every fifth step emits one. The slack lets a sum just short of 1
                // count as 1, and the max then stops the credit from going below 0.
                emitCredit_ += emission.rateOverTime * (end - from);
                int n = static_cast<int>(std::floor(emitCredit_ + kSlack));
                emitCredit_ = std::max(0.0, emitCredit_ - n);
                Emit(n);
            }
            if (to < duration - kSlack) {
                time_ = to;
                break;
            }
            if (!main.loop) {
                // The clock rests at the end and emission stops, while particles already out live
                // on.
                time_ = duration;
                emitting_ = false;
                break;
            }
            // the next cycle: bursts fire again
            to -= duration;
            from = 0;
            time_ = 0;
            // A step that ends on the boundary leaves the new cycle to the next step, which starts
            // from 0 and so still catches bursts at time 0.
            if (to <= kSlack) break;
        }
    }

    Vector3 g = Physics::gravity * main.gravityModifier;
    // Local particles keep their velocity in the object's space, so gravity is turned into it;
    // otherwise a rotated object would make them fall sideways.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local) g = transform()->InverseTransformDirection(g);
    hits_.clear();
    // Comes after emission so that the query covers newborn particles, which are also moved by the
    // full dt below.
    bool collide = collision.enabled && PrepareCollisions(dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.remainingLifetime -= dt;
        bool alive = p.remainingLifetime > 0;
        if (alive) {
            Vector3 from = p.position;
            // Velocity changes before position: from rest, a gravity of -10 and dt 0.1 give a
            // speed of -1 and a move of -0.1 in the same step.
            p.velocity += g * dt;
            p.position += p.velocity * dt;
            if (collide) alive = Collide(p, from);
        }
        if (!alive) {
            // The last particle fills the gap, which avoids shifting the rest but gives up their
            // order. The index stays put so that the moved particle gets its own turn.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        ++i;
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false; // a one-shot has played out
    // Runs after the loop because handlers may emit, clear or stop this system, which would
    // disturb the list while it is being walked.
    if (!hits_.empty() && collision.sendCollisionMessages) DispatchCollisions();
}

// ---- collisions ---------------------------------------------------------------------------

bool ParticleSystem::PrepareCollisions(float dt) {
    // One overlap query around the whole cloud finds the colliders worth sweeping
    // against; particles whose path box misses all of them cost no cast at all.
    candidates_.clear();
    if (particles_.empty()) return false;
    Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    float reach = 0;
    for (const Particle& p : particles_) {
        lo = Vector3::Min(lo, p.position);
        hi = Vector3::Max(hi, p.position);
        // Holds the largest squared speed; the root is taken once, in the margin.
        reach = std::max(reach, p.velocity.sqrMagnitude());
    }
    float maxSize = 0;
    for (const Particle& p : particles_) maxSize = std::max(maxSize, p.size);
    // this step's travel, gravity included, and the particle's own radius
    float g = (Physics::gravity * main.gravityModifier).magnitude() * dt;
    // A top speed of 5, gravity 10 and dt 0.1 give (5 + 1) * 0.1 = 0.6; a size of 0.2 at
    // radiusScale 1 adds 0.1, and the fixed 0.01 brings it to 0.71.
    float margin = (std::sqrt(reach) + g) * dt + maxSize * 0.5f * collision.radiusScale + 0.01f;
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local) {
        Transform* t = transform();
        Vector3 c = t->TransformPoint((lo + hi) * 0.5f);
        Vector3 half = Vector3::Scale((hi - lo) * 0.5f, t->lossyScale());
        // The half diagonal is used on all axes so that the box holds the cloud however the object
        // is turned: half sizes of (3, 4, 0) become 5 each way.
        lo = c - Vector3(half.magnitude(), half.magnitude(), half.magnitude());
        hi = c + Vector3(half.magnitude(), half.magnitude(), half.magnitude());
    }
    Vector3 center = (lo + hi) * 0.5f;
    float radius = ((hi - lo) * 0.5f).magnitude() + margin;
    if (Physics::OverlapSphereNonAlloc(center, radius, overlap_, collision.collidesWith,
                                       QueryTriggerInteraction::Ignore) == 0)
        return false;
    for (Collider* c : overlap_) {
        Bounds b = c->bounds();
        // These boxes only decide whether a particle needs a cast; the surface itself is found by
        // the cast in Collide.
        candidates_.push_back({b.center - b.extents, b.center + b.extents});
    }
    return true;
}

// Tests the path from `from` to the new position and, on a hit, moves the particle to the surface
// and reflects its velocity. Returns false when the hit ends the particle, which the caller then
// removes.
bool ParticleSystem::Collide(Particle& p, Vector3 from) {
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    Transform* t = transform();
    Vector3 a = local ? t->TransformPoint(from) : from;
    Vector3 b = local ? t->TransformPoint(p.position) : p.position;
    Vector3 d = b - a;
    float dist = d.magnitude();
    // Without real travel there is no direction to cast along; written this way round, the test
    // also catches a NaN distance.
    if (!(dist > 1e-6f)) return true;
    float r = std::max(0.0f, p.size * 0.5f * collision.radiusScale);

    Vector3 lo = Vector3::Min(a, b) - Vector3(r, r, r), hi = Vector3::Max(a, b) + Vector3(r, r, r);
    bool near = false;
    for (const Candidate& c : candidates_)
        if (lo.x <= c.max.x && hi.x >= c.min.x && lo.y <= c.max.y && hi.y >= c.min.y && lo.z <= c.max.z &&
            hi.z >= c.min.z) {
            near = true;
            break;
        }
    if (!near) return true;

    Vector3 dir = d / dist;
    RaycastHit hit;
    const int mask = collision.collidesWith;
    // High quality sweeps a sphere of the particle's radius. Otherwise a ray is cast, made longer
    // by the radius so that it reports a surface the particle's edge would reach.
    const bool sweep = collision.quality == ParticleCollisionQuality::High && r > 0;
    bool struck = sweep ? Physics::SphereCast(a, r, dir, hit, dist, mask, QueryTriggerInteraction::Ignore)
                        : Physics::Raycast(a, dir, hit, dist + r, mask, QueryTriggerInteraction::Ignore);
    if (!struck || !hit.collider) return true;

    Vector3 v = local ? t->TransformDirection(p.velocity) : p.velocity;
    // Recorded in world space with the velocity before the bounce, and also for particles that
    // this hit kills.
    hits_.push_back({{hit.point, hit.normal, v, Ref<Component>(hit.collider)}, hit.collider->gameObject()});

    Vector3 n = hit.normal;
    float vn = Vector3::Dot(v, n);
    Vector3 out = v;
    // Removes the part going into the surface and gives back a share of it. For v = (3, -4, 0), n
    // = (0, 1, 0) and bounce 0.5, vn is -4 and the result (3, 2, 0); a dampen of 0.1 then makes it
    // (2.7, 1.8, 0). A velocity already leading away is only damped.
    if (vn < 0) out = v - n * vn - n * (vn * collision.bounce);
    out *= 1 - Mathf::Clamp01(collision.dampen);
    // rest just off the surface, so that the next cast starts outside it
    Vector3 at = sweep ? a + dir * hit.distance + n * 1e-3f : hit.point + n * (r + 1e-3f);
    // The loss is a share of the starting lifetime, not of what remains: 0.25 of a 4 second life
    // costs 1 second per hit.
    p.remainingLifetime -= p.startLifetime * collision.lifetimeLoss;
    if (p.remainingLifetime <= 0 || out.magnitude() < collision.minKillSpeed) return false;
    p.position = local ? t->InverseTransformPoint(at) : at;
    p.velocity = local ? t->InverseTransformDirection(out) : out;
    return true;
}

void ParticleSystem::DispatchCollisions() {
    // Collects the distinct objects first, so an object hit by many particles gets one message per
    // step and can read the single hits through GetCollisionEvents. References are held because a
    // handler may destroy any of the objects.
    struck_.clear();
    for (const Hit& h : hits_)
        if (std::none_of(struck_.begin(), struck_.end(), [&](const Ref<GameObject>& r) { return r.get() == h.other; }))
            struck_.emplace_back(h.other);
    GameObject* self = gameObject();
    Ref<GameObject> selfRef(self);
    auto notify = [](GameObject* receiver, GameObject* other) {
        if (!receiver->activeInHierarchy()) return;
        auto& list = receiver->components();
        // Goes by index and rereads the size, since a handler may add components to the list.
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i].get();
            if (!c->IsDestroyPending()) c->OnParticleCollision(other);
        }
    };
    for (size_t i = 0; i < struck_.size(); ++i) {
        GameObject* other = struck_[i].get();
        if (!other || !selfRef) continue;
        notify(self, other);   // the system's side: "my particles hit `other`"
        // Both sides are checked again because the first round of handlers may have destroyed
        // either.
        if (struck_[i] && selfRef) notify(other, self); // the struck side: "particles of `self` hit me"
    }
}

int ParticleSystem::GetCollisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    // Holds the hits of the latest step that ran, as Simulate empties the list before it collides
    // anew.
    for (const Hit& h : hits_)
        if (h.other == other) out.push_back(h.event);
    return static_cast<int>(out.size());
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulationSpace == ParticleSystemSimulationSpace::World ? p.position : transform()->TransformPoint(p.position);
}

void ParticleSystem::GetLights(std::vector<ParticleLight>& out) const {
    out.clear();
    if (!lights.enabled) return;
    for (const Particle& p : particles_) {
        if (static_cast<int>(out.size()) >= lights.maxLights) break;
        // a fixed share of particles, chosen by their seed so a light stays with its particle
        float pick = static_cast<float>(p.randomSeed % 10000u) / 10000.0f;
        // A seed of 12345 gives 0.2345, which is lit at a ratio of 0.25 but not at 0.2. The pick
        // stays below 1, so a ratio of 1 lights all particles up to maxLights, taken in list
        // order.
        if (pick >= lights.ratio) continue;
        ParticleLight l;
        l.position = WorldPosition(p);
        l.color = lights.useParticleColor ? p.color * lights.color : lights.color;
        l.intensity = lights.intensity * lights.intensityMultiplier;
        l.range = lights.range * lights.rangeMultiplier;
        out.push_back(l);
    }
}

} // namespace engine
