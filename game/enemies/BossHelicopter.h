#pragma once
// BossHelicopter: the attack helicopter of a boss stage. Its root keeps level with the
// vehicle along the road at the present pass's x and y; the animator flies the body
// relative to the root and calls the pass operations as animation events. Gun passes
// come from one side, rocket passes from ahead; between them it is away.
//
// Bringing its health to zero the first time does not kill it: it holds at 1, breaks
// off, and from then on only a hit during a rocket pass destroys it. At most one hit
// per 0.1 s counts. Its destruction pays the stage's boss reward and counts for the
// finish; the wreck falls back along the road, explodes three times and is gone 10 s
// later.
//
// Index:  template data  ·  state  ·  operations  ·  lifecycle

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/effects/ParticleSystem.h"

namespace game {

class BossGun;
class HitReceiver;

class BossHelicopter : public engine::Behaviour {
public:
    /// the animator's rocket-pass state on layer 0
    static constexpr const char* kRocketState = "BossHelicopterEnterRocket";
    /// seconds between accepted hits
    static constexpr float kHitInterval = 0.1f;
    /// seconds the wreck stays
    static constexpr float kWreckLifetime = 10;

    // ---- template data ----
    float health = 100;
    /// the hull's body, kinematic while flying
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Transform> bladeMain, bladeBack;
    engine::Ref<engine::Animator> animator;
    engine::Ref<BossGun> gun;
    engine::Ref<engine::ParticleSystem> rocketPs;
    engine::Ref<engine::Transform> gunTurret;
    /// engine sound
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClipPtr powerDown;
    /// explosion of the wreck
    engine::Ref<engine::GameObject> selfExplode;
    engine::Ref<engine::GameObject> smoke, fire;
    engine::Ref<HitReceiver> hitReceiver;
    /// the lock-on point handed to hitReceiver while in the attack area
    engine::Ref<engine::GameObject> lockonObject;
    /// kept for the template; nothing reads it
    engine::Ref<engine::GameObject> rd;

    // ---- state ----
    /// full health, taken from health when it first runs
    float baseHealth = 0;
    /// z advance of the root in the last physics step
    float speed = 0;
    float animSpeed = 0;
    float lastZ = 0;
    engine::Ref<engine::GameObject> target;
    float targetLastZ = 0, targetZ = 0;
    /// x and y of the root for the present pass
    engine::Vector3 offset{};
    bool isDead = false;
    bool finalAttack = false;
    float lastDamageTime = 0;
    /// rotor slow-down after death, degrees per step
    float speedLow = 0;

    /// the boss of the run, once it has first run (null once it is gone)
    static inline engine::Ref<BossHelicopter> current;

    // ---- the fight's tally ----
    int gunPasses = 0, rocketPasses = 0;

    // ---- operations ----
    void Enter();
    void Attack();
    void RocketAttack();
    void Leave();
    void StopFire();
    void InAttackArea();
    void OutAttackArea();
    void ApplyDamage(float damage);
    void Die();
    void SelfExplode();
    /// the animator is in the rocket pass
    bool InRocketPass() const;

    void Start() override;
    void FixedUpdate() override;

    DEADLINE_METHODS(BossHelicopter, engine::Behaviour, DEADLINE_METHOD(BossHelicopter, Enter),
                     DEADLINE_METHOD(BossHelicopter, Attack), DEADLINE_METHOD(BossHelicopter, RocketAttack),
                     DEADLINE_METHOD(BossHelicopter, Leave), DEADLINE_METHOD(BossHelicopter, StopFire),
                     DEADLINE_METHOD(BossHelicopter, InAttackArea), DEADLINE_METHOD(BossHelicopter, OutAttackArea),
                     DEADLINE_METHOD(BossHelicopter, ApplyDamage), DEADLINE_METHOD(BossHelicopter, Die),
                     DEADLINE_METHOD(BossHelicopter, SelfExplode))
};

} // namespace game
