#pragma once
// RocketSkill: a volley of rockets from a launcher. The button fires half a second of
// rockets (the particle system's own emission) at the cost of a block of ammunition;
// the rockets leave at their configured speed plus the vehicle's. Readiness recharges
// over `cooldown`, except while the aim point sits on the launcher (closer than
// kMinAimDistance), where firing would only hurt the vehicle's own front.
//
// Rocket: sits on the rockets' particle system and turns every hit reported by the
// system into an explosion (which carries the blast that does the damage).

#include "engine/core/Engine.h"
#include "engine/render/effects/ParticleSystem.h"

#include <string>
#include <vector>

namespace game {

class RocketSkill : public engine::Behaviour {
public:
    /// metres: an aim point nearer the barrel than this halts the recharge
    static constexpr float kMinAimDistance = 3;

    /// seconds to recharge from 0 to 1
    float cooldown = 10;
    /// the rockets; their particles collide and carry a Rocket
    engine::Ref<engine::ParticleSystem> rocketPs;
    engine::Ref<engine::GameObject> barrel;
    /// seconds the volley is emitted
    float time = 0.5f;
    /// ammunition per volley
    int ammo = 100;
    /// audio locator of the launch
    std::string soundGroup;
    /// the particle system's start speed as configured, read when this first runs
    float defaultRocketSpeed = 0;

    void Start() override;
    void Update() override;
    void ActiveSkill();
    /// ends the emission; rockets in flight fly on
    void RocketStop();

    DEADLINE_METHODS(RocketSkill, engine::Behaviour, DEADLINE_METHOD(RocketSkill, ActiveSkill),
                     DEADLINE_METHOD(RocketSkill, RocketStop))
};

class Rocket : public engine::Behaviour {
public:
    /// explosion template, carrying the blast
    engine::Ref<engine::GameObject> explodePs;
    /// the system this sits on, found when it first runs
    engine::Ref<engine::ParticleSystem> rocketPs;
    /// refilled for every query: a volley reports many hits per step and must not allocate
    std::vector<engine::ParticleCollisionEvent> collisionEvents;

    void Start() override;
    void OnParticleCollision(engine::GameObject* other) override;
};

} // namespace game
