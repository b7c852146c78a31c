#pragma once
// Character: the body of a humanoid enemy. While alive an animator drives the figure
// and one root rigid body and collider carry it; the bones are kinematic triggers that
// only catch shots. When it dies the animator goes, the root body goes, and the bones
// turn into a ragdoll on the dead-body layer. Its behaviour (the zombie) hears of the
// death through the message "CharacterDead".
//
// Health falls through "ApplyDamage" (sent up by the bones' HitReceivers and by blasts).
// While alive a hard collision (faster than forceToDead) crushes the body, except in
// a leap: a leaping body lands on the first ground or scenery it touches instead.

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

namespace game {

class Character;

/// Marks one ragdoll bone; no behaviour of its own.
class BodyPart : public engine::Component {
public:
    engine::Ref<Character> character;
    /// kinematic while alive
    engine::Ref<engine::Rigidbody> rb;
    /// a trigger while alive
    engine::Ref<engine::Collider> col;
};

class Character : public engine::Behaviour {
public:
    /// physics layers of living and dead bodies
    static constexpr int kAliveLayer = 8;
    static constexpr int kDeadLayer = 9;
    /// the bones of a living body: trigger colliders that shots (ray queries that hit
    /// triggers) find, and that touch nothing in the world
    static constexpr int kPartLayer = 13;
    /// a living body's reach (the zombie's attack trigger): it meets the vehicle only
    static constexpr int kReachLayer = 14;
    /// a body clinging to the vehicle, and the remains of one until they are clear of it:
    /// it meets the ground and the dead, never the vehicle
    static constexpr int kClingLayer = 12;
    /// the body lands on this layer only (ground and scenery)
    static constexpr int kGroundLayer = 0;
    /// m/s: a leap faster than this is cut down
    static constexpr float kMaxJumpSpeed = 20;
    /// m/s: the upward speed of a leap that was cut down
    static constexpr float kCutJumpUp = 6;
    /// a dead body whose parts all move slower than this (m/s, and turn slower than
    /// kRestTurn rad/s) for kSettleTime seconds is put to sleep where it lies
    static constexpr float kRestSpeed = 0.1f;
    static constexpr float kRestTurn = 1.5f;
    static constexpr float kSettleTime = 1;
    /// m: a dead body none of whose awake parts ends a kSettleTime window farther than this
    /// from where it began it has come to rest too, however its limbs tremble on the joints
    static constexpr float kRestDrift = 0.05f;
    /// m: a dead body all of whose parts lie this far behind the vehicle is removed, as a
    /// living one is (out of sight behind the camera, it would only weigh on the physics)
    static constexpr float kLeftBehind = 10;

    // ---- template data ----
    /// drives the figure while alive (root motion on except during a leap)
    engine::Ref<engine::Animator> animator;
    /// root body and collider used while alive
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Collider> col;
    std::vector<engine::Ref<BodyPart>> bodyPartList;
    /// the figure's voice
    engine::Ref<engine::AudioSource> audioSource;
    /// m/s of relative collision speed above which the body is crushed
    float forceToDead = 30;
    float health = 100;
    /// effect template spawned when the body is blown apart; optional
    engine::Ref<engine::GameObject> bodyExplode;

    // ---- state ----
    bool isDead = false;
    /// 0: killed by damage or anything but a crash; 1: crushed in a hard collision
    int deadCase = 0;

    bool IsJump() const { return isJump_; }
    void SetIsJump(bool on);
    bool IsCrouch() const { return isCrouch_; }
    void SetIsCrouch(bool on);

    // ---- operations ----
    /// lowers health; dies at 0 or below
    void ApplyDamage(float damage);
    /// the death step; once
    void Dead();
    /// blows the body apart: effect, sound, death, and nothing left on the road
    void Explode();
    /// The remains of a body that died clinging to the vehicle let go of it: every bone
    /// takes `velocity` and passes through the vehicle (the cling layer) until none of
    /// them touches it any more; then they lie with the other dead. Nothing once the
    /// body is alive or blown apart.
    void ThrowOff(engine::Vector3 velocity);
    /// the remains are still on their way off the vehicle
    bool IsLettingGo() const { return lettingGo_; }
    void Crouch();
    /// leaps with `velocity` (m/s, world); a leap faster than kMaxJumpSpeed keeps its
    /// direction across the ground, shrunk by the full length, and rises at kCutJumpUp
    void JumpStart(engine::Vector3 velocity);
    void JumpEnd();
    /// the velocity a leap asked for `requested` actually gets
    static engine::Vector3 LimitJump(engine::Vector3 requested);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    DEADLINE_METHODS(Character, engine::Behaviour, DEADLINE_METHOD(Character, ApplyDamage),
                     DEADLINE_METHOD(Character, Dead), DEADLINE_METHOD(Character, Explode),
                     DEADLINE_METHOD(Character, Crouch), DEADLINE_METHOD(Character, JumpEnd))

private:
    /// dead, and every part more than kLeftBehind behind the player's vehicle
    bool LeftBehind() const;
    /// seconds the dead body's parts have been still while awake
    float stillFor_ = 0;
    /// the awake parts' places at the start of the current drift window, and its age (s)
    std::vector<engine::Vector3> driftFrom_;
    float driftFor_ = 0;
    /// set by ThrowOff until the remains are clear of the vehicle
    bool lettingGo_ = false;
    bool isJump_ = false;
    bool isCrouch_ = false;
    // set by Explode before it calls Dead: the bones leave with the object
    bool blownApart_ = false;
    /// true once no bone of the remains touches what the cling layer passes through
    bool ClearOfVehicle() const;
};

} // namespace game
