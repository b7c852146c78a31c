#pragma once
// Vehicle: the component on the root of every vehicle template ("Vehicles/<name>").
//
// The run's vehicle resources (health, fuel, ammunition and their full values, the skill
// and its readiness, the physics controller) are process-wide statics, so that every
// damage source and HUD element reaches them without holding the vehicle. There is one
// player vehicle at a time; creating a vehicle object (in a run, in the showroom or the
// garage) rewrites the statics.
//
// Creation (Awake): the statics take this vehicle's controller, effects and skill, the
// skill is ready, and ApplyModule turns the record's attribute levels into shown modules,
// paint and full resources.
// Each frame: the death check, the fuel burn and the future position; after the frame's
// updates (LateUpdate) the body's velocity is kept for the crash test of the next frame.
// Each physics step: smoke and fire by health, the road noise, the driver's steering.
//
// Template layout it relies on: a VehicleController (with its Rigidbody) on the root or
// below; the child "ModuleList" with the groups "Armor", "Fuel", "Weapon", "Speed" (module
// objects named by the level from which they belong) and "Skill" (children "1" and "2");
// body colliders on layer 3, tagged "Player"; colliders tagged "NoDamage" take no crash
// damage. The pick-up sphere is a trigger on a layer other than 3, 6 and 17.

#include "game/data/PlayerData.h"
#include "game/vehicle/Skill.h"
#include "game/vehicle/VehicleAttribute.h"

#include "engine/anim/Animator.h"
#include "engine/anim/CameraShaker.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

class Vehicle : public engine::Behaviour {
public:
    using AttributeType = VehicleAttributeType;
    using AttributeValue = VehicleAttributeValue;

    /// physics layers the vehicle code tests
    static constexpr int kPlayerLayer = 3;
    static constexpr int kDeadBodyLayer = 9;
    static constexpr int kNoCrashLayer = 11;
    static constexpr int kCollectingLayer = 15;

    // ---- template data ------------------------------------------------------
    /// the pick-up sphere (a trigger); its radius grows by the Loot level
    engine::Ref<engine::SphereCollider> supplementSphereCollider;
    /// the driver figure's animator; receives the steering as "InputH"
    engine::Ref<engine::Animator> characterAnimator;
    /// shown and scaled in by the reset
    engine::Ref<engine::GameObject> safeGroundCleaner;
    /// camera shake of a hard crash
    engine::ShakePreset crashShake;
    /// the Armor level, set by ApplyModule
    float armor = 0;
    /// fuel per second at throttle input 1
    float fuelConsumption = 7;
    /// display name
    std::string title;
    /// why the vehicle's tuning sheet could not be read; a run does not start on such a vehicle
    std::string sheetError;
    /// game time of the last crash that did damage
    float lastCollision = 0;
    /// seconds after a damaging crash in which further crashes are ignored
    float antiCollisionDuration = 0.05f;
    /// crash damage per m/s of velocity change
    float collisionDamage = 10;
    /// seconds after the vehicle is placed in which touching down does no crash damage
    float settleDuration = 0.5f;
    /// game time at which the vehicle was placed (its creation)
    float placedAt = 0;
    /// looping road noise; optional
    engine::Ref<engine::AudioSource> audioRoad;
    /// looping engine sound; optional. Its pitch rises with the speed (as a share of the
    /// top speed) and the throttle, its volume with the throttle.
    engine::Ref<engine::AudioSource> audioEngine;
    float engineIdlePitch = 0.6f;
    /// pitch added at the top speed, and by full throttle
    float engineSpeedPitch = 1.0f, engineThrottlePitch = 0.3f;
    float engineIdleVolume = 0.25f, engineThrottleVolume = 0.45f;

    /// the engine sound's pitch and volume for a throttle of -1..1 and a speed as a share
    /// of the top speed (held at 0..1.2)
    struct EngineSound {
        float pitch = 1, volume = 0;
    };
    EngineSound EngineSoundFor(float throttle, float speedShare) const;
    engine::Ref<engine::GameObject> _smoke;
    engine::Ref<engine::GameObject> _fire;
    engine::Ref<Skill> _skill;
    /// G to unlock the vehicle
    int unlockCost = 0;
    /// base G of one attribute upgrade
    int upgradeCost = 0;
    /// multiplier on upgrade prices
    float upgradeCostMarkup = 1.25f;
    /// the renderers that take the paint
    std::vector<engine::Ref<engine::MeshRenderer>> meshs;
    /// the paints on offer, indexed by the record's `paint`
    std::vector<std::shared_ptr<engine::Material>> paintMaterials;
    /// the body's velocity at the end of the previous frame (m/s)
    engine::Vector3 lastV{};
    /// the highest level of each attribute
    std::vector<AttributeValue> maxAttributeList;
    /// the levels of a newly unlocked vehicle
    std::vector<AttributeValue> nowAttributeList;
    /// found at creation
    engine::Ref<engine::VehicleController> _controller;
    /// set once health has been seen at or below 0
    bool isDead = false;

    // ---- the live vehicle, process-wide ---------------------------------------
    /// full health: 150 + 150 x Armor level
    static inline float baseHealth = 0;
    /// not clamped; may go below 0
    static inline float health = 0;
    /// health lost this run to zombie claws, crashes and the dead line (the run's
    /// statistics; the run resets them)
    static inline float damageByAttack = 0, damageByCrash = 0, damageByDeadLine = 0;
    /// full fuel: 200 + 30 x Fuel level
    static inline float baseFuel = 0;
    /// may go below 0 and above baseFuel
    static inline float fuel = 0;
    /// full ammunition: 100 + 50 x Weapon level
    static inline float baseAmmo = 0;
    static inline float ammo = 0;
    static inline engine::Ref<engine::GameObject> smoke;
    static inline engine::Ref<engine::GameObject> fire;
    static inline engine::Ref<Skill> skill;
    /// 0..1; 1 means the skill can be used
    static inline float skillReady = 0;
    /// per damage-source tag, the game time of that source's last damage call; never cleared
    static inline std::unordered_map<std::string, float> damageTime;
    static inline engine::Ref<engine::VehicleController> controller;
    /// where the vehicle will be in one second at its present speed, along its facing
    static inline engine::Vector3 futurePosition{};

    // ---- damage and skill -------------------------------------------------------
    /// Every hit costs at least 1; `position` is where the number is shown. Nothing once
    /// the run has finished.
    static void ApplyDamage(float damage, engine::Vector3 position);
    /// shown 1 m above the player vehicle
    static void ApplyDamage(float damage);
    /// At most one hit per source tag in any burst of calls less than 0.2 s apart.
    static void ApplyDamage(float damage, std::string_view tag);
    /// "ActiveSkill" to the skill's object and its active descendants
    static void ActiveSkill();
    /// "DectiveSkill" likewise
    static void DeactiveSkill();

    // ---- modules -------------------------------------------------------------------
    /// Shows the module objects of the record's levels, paints the vehicle, sets the full
    /// resources (and refills them), the top speed and the pick-up reach, and picks the
    /// skill variant. Without a record everything stays hidden and no number changes.
    void ApplyModule();
    /// the record's levels add up to at least the maxima's total
    bool IsMax() const;
    /// the player record's entry for this vehicle (the object's name without "(Clone)")
    PlayerData::VehicleData* Record() const;
    /// G to raise an attribute from `level` to level + 1 in the showroom, in 64 bits: a
    /// price beyond any balance stays beyond it instead of wrapping around
    int64_t UpgradePrice(int level) const;

    /// wheels of the physics controller that touch the ground
    int GroundedWeelCount() const;
    /// freezes the wreck: the controller's body becomes kinematic
    void DeadDelayHandle();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;

    DEADLINE_METHODS(Vehicle, engine::Behaviour, DEADLINE_METHOD(Vehicle, ApplyModule),
                     DEADLINE_METHOD(Vehicle, DeadDelayHandle))

private:
    engine::Rigidbody* Body() const;
    /// true when one of the vehicle's solid colliders reaches into `zone`
    bool SolidPartInside(const engine::Collider* zone) const;
};

} // namespace game
