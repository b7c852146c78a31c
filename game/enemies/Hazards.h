#pragma once
// The road's small hazards and props:
//
//   ZombieBomb      a bomb strapped to a zombie: it goes off when its zombie touches the
//                   vehicle (which it hurts and spins) or when its zombie's body dies
//   ZombieLandmine  a pulsing mine: the vehicle driving over it is hurt and thrown
//   Vomit           a zombie's vomit spray: every particle hit on the vehicle hurts it
//   CollisionDeploy spawns an object, by chance, on its first collision with chosen layers
//   Tree            a breakable tree, gone 3 s after its joint breaks
//
// Damage to the vehicle goes through Vehicle::ApplyDamage, scaled by the run's power
// ratio and rounded up, and is counted in HazardTally.

#include "engine/core/Engine.h"
#include "engine/render/effects/ParticleSystem.h"

namespace game {

class Character;
class Zombie;

/// whole-number torque components drawn from [-30000, 30000): the vehicle tumbles
engine::Vector3 HazardTorque();
/// base damage × the run's power ratio, rounded up
int HazardDamage(float base);

class ZombieBomb : public engine::Behaviour {
public:
    /// damage to the vehicle when its zombie touches it, before the power ratio
    static constexpr float kTouchDamage = 30;
    /// push on the carrier's chest, newtons backward
    static constexpr float kCorpsePush = 4000;

    /// explosion template
    engine::Ref<engine::GameObject> explodeFx;
    /// the carrier, found when the bomb first runs
    engine::Ref<Zombie> zombie;

    /// the bomb's blast
    void explode();

    void Start() override;
    void Update() override;

private:
    /// kept from the zombie: it removes its behaviour when its body dies
    engine::Ref<Character> character_;
    bool touching_ = false;
    bool done_ = false;
};

class ZombieLandmine : public engine::Behaviour {
public:
    static constexpr float kDamage = 30;
    static constexpr float kThrow = 80000;

    engine::Ref<engine::GameObject> explodeFx;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnDestroy() override;

private:
    bool done_ = false;
};

class Vomit : public engine::Behaviour {
public:
    /// the spray, with collisions on
    engine::Ref<engine::ParticleSystem> ps;
    /// damage per reported hit, before the power ratio
    int damage = 5;
    engine::Ref<engine::Transform> jaw;

    void Start() override;
    void OnParticleCollision(engine::GameObject* other) override;
};

class CollisionDeploy : public engine::Behaviour {
public:
    /// layers whose collision deploys
    int collisionLayer = 0;
    engine::Ref<engine::GameObject> deployObject;
    /// 0..1
    float chance = 1;

    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    bool spent_ = false;
};

class Tree : public engine::Behaviour {
public:
    /// seconds a loose tree lies before it goes
    static constexpr float kLooseLifetime = 3;
    void OnJointBreak(float breakForce) override;
};

} // namespace game
