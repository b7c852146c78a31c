#pragma once
// Zombie: the behaviour of one zombie on the road. It walks or shambles toward the
// vehicle at a random pace, claws at it while it is within the attack trigger, and a
// jumper crouches once the vehicle comes near, leaps where the vehicle will be, and
// clings to it on a spring joint, clawing on. Its body, health, ragdoll death and the
// leap's physics are the Character on the same object; when the body dies the zombie
// counts the kill and removes its own behaviour, leaving the ragdoll on the road. A
// zombie left 10 m behind the vehicle goes with its body.
//
// Index:  template data  ·  set by the spawner  ·  state  ·  animator values  ·  lifecycle
//
// The template carries the attack trigger (a child trigger collider under the root
// body), the bomb and the vomit objects; both of those are removed at start unless the
// zombie keeps them by its chances.

#include "game/enemies/Character.h"

#include "engine/core/Engine.h"
#include "engine/physics/Joint.h"

namespace game {

class Zombie : public engine::Behaviour {
public:
    enum class State { Ready = 0, Attack = 1, Crouch = 2, Jump = 3, Hang = 4, Vomit = 5, Dash = 6 };

    /// physics layers the zombie tests and uses
    static constexpr int kVehicleLayer = 3;
    static constexpr int kHangLayer = Character::kClingLayer;
    /// metres behind the vehicle at which a zombie is removed
    static constexpr float kLeftBehind = Character::kLeftBehind;
    /// m/s sideways (away from the vehicle's middle) and up that the remains of a
    /// clinger are thrown off with, on top of the vehicle's velocity
    static constexpr float kThrowSide = 3;
    static constexpr float kThrowUp = 1;
    /// metres ahead of the vehicle from which a zombie vomits
    static constexpr float kVomitDistance = 40;

    /// zombies that clung to the vehicle this run (the run resets it)
    static inline int clungCount = 0;

    // ---- template data ----
    engine::Ref<Character> character;
    /// the zombie's skin; nothing reads it
    engine::Ref<engine::GameObject> skinRenderer;
    /// the bomb the template carries; removed at start unless kept
    engine::Ref<engine::GameObject> bomb;
    /// the vomit effect the template carries; removed at start unless kept
    engine::Ref<engine::GameObject> vomit;
    /// leap height and trigger distance (m); set at start, 0 never leaps
    float jumpLength = 6;

    // ---- set by the spawner before the zombie first runs ----
    /// chances 0..1 of being a jumper, keeping the vomit, keeping the bomb
    float jumpChance = 0;
    float vomitChance = 0;
    float bombChance = 0;

    // ---- state ----
    /// the body touches the vehicle
    bool playerCollisionEntered = false;
    /// the vehicle is inside the attack trigger
    bool playerTriggerEntered = false;
    engine::Ref<engine::SpringJoint> hangJoint;
    State state = State::Ready;
    int jumpCount = 0;
    /// game time at which a crouched zombie leaps
    float jumpAt = 0;
    int vomitCount = 0;

    // ---- animator values: each stores the value and writes it to the animator ----
    float Random01() const { return random01_; }
    void SetRandom01(float v);
    float Speed() const { return speed_; }
    void SetSpeed(float v);
    float PlayerPivot() const { return playerPivot_; }
    void SetPlayerPivot(float v);
    float AttackLayerWeight() const { return attackLayerWeight_; }
    void SetAttackLayerWeight(float v);
    float HangLayerWeight() const { return hangLayerWeight_; }
    void SetHangLayerWeight(float v);

    // ---- operations ----
    /// one attack on the vehicle; scheduled by name
    void AttackPlayer();
    /// the body died
    void CharacterDead(bool unused);
    /// damage of one attack at the given power ratio: 15 × ratio, rounded up
    static int AttackDamage(float powerRatio);
    /// the leap length a jumper gets at the given power ratio
    static float JumpLengthFor(float jumpLength, float powerRatio);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnJointBreak(float breakForce) override;

    DEADLINE_METHODS(Zombie, engine::Behaviour, DEADLINE_METHOD(Zombie, AttackPlayer),
                     DEADLINE_METHOD(Zombie, CharacterDead))

private:
    engine::Animator* Anim() const;
    void RemoveUnkept(engine::Ref<engine::GameObject>& object, float chance, const char* what);
    void JumpStep();
    void HangStep();
    void CountKill();
    /// the velocity the remains of a clinger leave the vehicle with
    engine::Vector3 ThrowOffVelocity() const;
    float random01_ = 0, speed_ = 0, playerPivot_ = 0, attackLayerWeight_ = 0, hangLayerWeight_ = 0;
};

} // namespace game
