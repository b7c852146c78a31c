#pragma once
// BossGun: the helicopter's machine gun. While its helicopter holds it triggered it
// fires at its own rate, a hitscan ray along the muzzle with a spread that grows with
// every hit and decays with time. Hits on the vehicle hurt it by the run's power ratio;
// a shot into the sky makes no sound and no flash but still waits for the interval.
// It never runs dry.

#include "engine/core/Engine.h"
#include "engine/core/NamePattern.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Light;
}

namespace game {

class BossGun : public engine::Behaviour {
public:
    struct HitEffect {
        /// regular expression searched in the struck collider's name, case ignored
        std::string namePattern;
        /// particle template spawned at the impact, looking along the shot
        engine::Ref<engine::GameObject> vfx;
        /// kept with the entry for its look; nothing plays it
        std::string sfx;
    };

    /// shots per minute
    float fpm = 300;
    /// origin and axes of the shots
    engine::Ref<engine::GameObject> muzzle;
    engine::Ref<engine::Light> muzzleLight;
    /// template of the two-point line drawn for a shot
    engine::Ref<engine::GameObject> bulletTrail;
    /// damage per hit on the vehicle before the power ratio
    float damage = 10;
    /// kept for the template; nothing reads it
    float hitForce = 10;
    /// layers the shot ray can hit
    int layer = ~0;
    float recoilForce = 0.5f;
    float minDeviation = 0.2f;
    std::vector<HitEffect> hitEffectList;
    bool isTriggered = false;
    /// game time of the last shot
    float lastShot = 0;
    /// the present spread: an offset at 400 m
    float deviation = 0;
    /// kept for the template; nothing reads it
    engine::Ref<engine::GameObject> crosshair;

    static constexpr float kTrailLifetime = 0.05f;
    static constexpr float kEffectLifetime = 2;

    // ---- the run's tally ----
    int shotsFired = 0;
    /// shots that struck the vehicle
    int vehicleHits = 0;

    /// damage of one hit on the vehicle: damage × ratio, rounded up
    static int HitDamage(float damage, float powerRatio);
    /// the entry of `hitEffectList` for a collider of that name, or null
    const HitEffect* EffectFor(std::string_view colliderName);

    void Awake() override;
    void Update() override;

private:
    void Shoot();
    std::vector<std::optional<engine::NamePattern>> patterns_;
};

} // namespace game
