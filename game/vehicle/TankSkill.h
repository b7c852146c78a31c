#pragma once
// TankSkill: a turret and cannon that track the aim point, and one heavy shell per use.
// The turret turns about the vertical axis at 30 degrees a second with its motor humming
// while it is more than 5 degrees off; the barrel tilts straight at the aim. The
// vehicle's machine gun rides on the turret's gun mount. The shell is a ray from the
// muzzle along the barrel with an explosion at the hit, a flash, a camera shake and a
// recoil push; without the ammunition for it the trigger only clicks.

#include "engine/anim/CameraShaker.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/effects/ParticleSystem.h"

#include <string>

namespace game {

class TankSkill : public engine::Behaviour {
public:
    /// degrees per second the turret turns
    static constexpr float kTurretSpeed = 30;
    /// metres: aim points nearer the barrel are not tracked
    static constexpr float kMinAimDistance = 3;
    static constexpr float kRecoilRadius = 15;

    float cooldown = 10;
    /// shell explosion template, carrying the blast
    engine::Ref<engine::GameObject> explodePs;
    /// muzzle flash; where the shell starts
    engine::Ref<engine::ParticleSystem> flashPs;
    engine::Ref<engine::GameObject> body;
    engine::Ref<engine::GameObject> turret;
    engine::Ref<engine::GameObject> barrel;
    /// mount of the machine gun on the turret
    engine::Ref<engine::GameObject> gunPoint;
    /// the vehicle's shown weapon module, found when this first runs
    engine::Ref<engine::GameObject> gunObject;
    /// ammunition per shell
    int ammo = 50;
    std::string fireAudioLocator;
    /// the dry click of a shot refused for lack of ammunition
    std::string triggerAudioLocator;
    engine::Ref<engine::AudioSource> turretAudioSource;
    engine::ShakePreset shakePreset;
    /// the recoil push on the vehicle's body (an explosion force at the barrel); the
    /// template sets one its body can take
    float recoilForce = 4000000;

    void Start() override;
    void Update() override;
    void ActiveSkill();

    DEADLINE_METHODS(TankSkill, engine::Behaviour, DEADLINE_METHOD(TankSkill, ActiveSkill))
};

} // namespace game
