#pragma once
// Gun: the machine gun on a vehicle's shown weapon module.
//
// Each frame, while the aiming control holds it triggered, it fires at its own rate:
// one unit of the vehicle's ammunition per shot, a hitscan ray along its barrel with
// a random spread that grows with every hit and decays with time, a short bullet
// trail, muzzle fire, sounds, the struck part's damage and an impact effect picked
// by the struck object's name. Nothing fires once the run has finished or ended.
//
// Aiming is not its business: the aiming control turns the gun toward the aim point
// every frame and sets isTriggered.

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/effects/ParticleSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

class HitReceiver;

class Gun : public engine::Behaviour {
public:
    struct HitEffect {
        /// regular expression searched in the struck object's name, case ignored
        std::string namePattern;
        /// particle template spawned at the impact, looking along the shot
        engine::Ref<engine::GameObject> vfx;
        /// audio locator played at the impact; empty for none
        std::string soundGroup;
    };

    /// shots per minute
    float fpm = 600;
    /// start of the bullet trail
    engine::Ref<engine::GameObject> muzzle;
    /// template of the two-point line drawn for a shot
    engine::Ref<engine::GameObject> bulletTrail;
    /// damage per shot before the struck part's ratio
    float damage = 10;
    /// force along the shot given to the struck body
    float hitForce = 10;
    /// layers the shot ray can hit
    int layer = ~0;
    /// deviation added by each shot that hits something
    float recoilForce = 0.5f;
    /// floor of the deviation
    float minDeviation = 0.2f;
    /// impact effects; the first whose pattern matches the struck object's name is used
    std::vector<HitEffect> hitEffectList;
    /// muzzle fire
    engine::Ref<engine::ParticleSystem> fire;
    /// audio locator of every shot
    std::string fireSoundGroup;
    /// audio locator played with every shot attempt while ammunition is low
    std::string ammoLessSoundGroup;
    /// set each frame by the aiming control
    bool isTriggered = false;
    /// game time of the last shot attempt
    float lastShot = 0;
    /// the present spread: an offset at 400 m
    float deviation = 0;

    /// seconds an impact effect lives
    static constexpr float kEffectLifetime = 2;
    /// seconds a bullet trail is shown
    static constexpr float kTrailLifetime = 0.05f;

    // ---- the run's tally ----
    /// shots fired (each cost one unit of ammunition)
    int shotsFired = 0;
    /// shots that struck a shootable part
    int hits = 0;

    /// The first collider along the ray that a shot stops at (see Stops). False when
    /// there is none within `maxDistance`.
    static bool ShotRaycast(engine::Vector3 origin, engine::Vector3 direction, engine::RaycastHit& hit,
                            float maxDistance, int layerMask);
    /// A shot stops at a shootable part (a living body's bones are triggers) and at any
    /// solid collider except a living body's own carrier (a collider without a receiver
    /// on the living-body layer), whose bones lie inside it; other triggers let it pass.
    static bool Stops(const engine::Collider* collider);
    /// the entry of `hitEffectList` for an object of that name, or null
    const HitEffect* EffectFor(std::string_view objectName);

    void Start() override;
    void Update() override;

private:
    void Shoot();
    void Impact(const engine::RaycastHit& hit, engine::Vector3 direction);
    void StopFire();

    /// hitEffectList's patterns, compiled once each
    std::vector<std::optional<engine::NamePattern>> patterns_;
};

} // namespace game
