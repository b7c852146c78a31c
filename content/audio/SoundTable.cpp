#include "content/audio/SoundTable.h"

#include "content/audio/SoundRecipes.h"

namespace content::audio {

namespace {

using engine::synth::Recipe;

// stock recipes that take no variant
template <Recipe (*F)()>
Recipe Plain(int) {
    return F();
}
Recipe FirstCoin(int) { return synth::Coin(); }

// Multipliers even out the loudness (RMS) of the rendered clips: steady loops and
// buzzes sit lower, ringing metal and short hits higher.
//
// Groups meant for locator fields set on templates and scenes:
//   gun shots "effect/gun_fire/diff", low ammunition "effect/gun_empty", hits
//   "effect/bullet_hit/diff" (ground, scenery), "effect/bullet_hit_body/diff",
//   "effect/bullet_hit_metal/diff"; blasts "far_effect/explosion/diff"; rocket volley
//   "effect/rocket_launch/diff"; tank cannon "far_effect/tank_fire/diff" with the dry
//   "effect/gun_empty" and the turret motor "effect/turret"; turbo "effect/turbo_start",
//   "effect/turbo_run" (looped), "effect/turbo_end"; impacts "effect/impact_metal"
//   (scaled by the hit). "effect/impact_hard" is a crash for an impact's second
//   sound, which plays at full volume for every hit up to its speed limit, light ones
//   included: set it only on bodies that never touch softly. Clips for components'
//   own sources: "effect/engine", "effect/road_noise" (loops), and the HUD bars' alarms
//   "ui/alert_health", "ui/alert_fuel", "ui/alert_ammo" (loops).
constexpr SoundRow kSounds[] = {
    // interface
    {"ui", "click", 1, 0.8f, Plain<synth::Click>},
    {"ui", "error", 1, 0.5f, Plain<synth::ErrorBuzz>},
    {"ui", "win", 1, 1.0f, WinJingle},
    {"ui", "reward_supplement", 1, 0.8f, PickUpBlip},
    {"ui", "reward_badge", 1, 0.9f, BadgeChime},
    {"ui", "alert_health", 1, 0.5f, [](int) { return LowAlarm(0); }},
    {"ui", "alert_fuel", 1, 0.5f, [](int) { return LowAlarm(1); }},
    {"ui", "alert_ammo", 1, 0.5f, [](int) { return LowAlarm(2); }},
    {"ui", "coin_long", 1, 0.7f, CoinRoll},
    {"ui", "fail", 1, 1.0f, FailJingle},
    {"ui", "paint", 1, 0.8f, SprayPaint},
    {"ui", "unlock_vehicle", 1, 1.0f, UnlockFanfare},
    {"ui", "upgrade_vehicle", 2, 0.9f, UpgradeChime},
    {"ui", "vehicle_crash", 2, 0.9f, VehicleCrash},
    {"ui", "iap_small", 1, 0.8f, FirstCoin},

    // music: the world menu and one loop per map of the campaign
    {"music", "world", 1, 0.6f, Plain<synth::MenuMusicLoop>},
    {"music", "map1", 1, 0.55f, Plain<synth::DriveMusicLoop>},
    {"music", "map2", 1, 0.55f, DustMusicLoop},
    {"music", "map3", 1, 0.55f, Plain<synth::BossMusicLoop>},

    // near the camera
    {"effect", "body_crash", 3, 0.6f, BodyThud},
    {"effect", "explosion_body", 2, 0.9f, BodyExplosion},
    {"effect", "impact_metal", 3, 0.9f, synth::MetalImpact},
    {"effect", "impact_hard", 2, 0.9f, VehicleCrash},
    {"effect", "zombie", 4, 0.7f, synth::Groan},
    {"effect", "zombie_attack", 3, 0.65f, ZombieSnarl},
    {"effect", "zombie_hurt", 3, 0.8f, ZombieYelp},
    {"effect", "zombie_vomit", 2, 0.8f, Retch},
    {"effect", "gate_move", 1, 1.0f, GateMove},
    {"effect", "bullet_hit_metal", 3, 0.8f, BulletPing},
    {"effect", "bullet_hit", 3, 0.6f, BulletThud},
    {"effect", "bullet_hit_body", 3, 0.6f, synth::Splat},
    {"effect", "gun_fire", 3, 0.6f, synth::Gunshot},
    {"effect", "gun_empty", 1, 0.7f, DryClick},
    {"effect", "rocket_launch", 2, 0.9f, RocketLaunch},
    {"effect", "whoosh", 2, 0.7f, Whoosh},
    {"effect", "turbo_start", 1, 0.55f, [](int) { return TurboSweep(0); }},
    {"effect", "turbo_run", 1, 0.4f, TurboLoop},
    {"effect", "turbo_end", 1, 0.6f, [](int) { return TurboSweep(1); }},
    {"effect", "turret", 1, 0.35f, TurretMotor},
    {"effect", "engine", 1, 0.4f, Plain<synth::EngineLoop>},
    {"effect", "road_noise", 1, 0.6f, Plain<synth::RoadNoiseLoop>},

    // heard from afar
    {"far_effect", "gun_boss", 2, 0.8f, HeavyGun},
    {"far_effect", "explosion", 3, 1.0f, synth::Explosion},
    {"far_effect", "splat", 2, 0.9f, synth::Splat},
    {"far_effect", "impact_metal", 3, 0.8f, synth::MetalImpact},
    {"far_effect", "vehicle_crash", 2, 1.0f, VehicleCrash},
    {"far_effect", "tank_fire", 2, 1.0f, CannonBoom},
};

constexpr const char* kUiAssets[] = {"ui"};
constexpr const char* kMusicAssets[] = {"music"};
constexpr const char* kEffectAssets[] = {"effect"};
constexpr const char* kFarAssets[] = {"far_effect"};

constexpr PoolRow kPools[] = {
    {"UI", kUiAssets, 16, 0, 1, 500, 32, "UI", true},
    {"Music", kMusicAssets, 4, 0, 1, 500, 0, "Music", true},
    {"Effect", kEffectAssets, 48, 1, 4, 120, 128, "Effects", false},
    {"FarEffect", kFarAssets, 24, 1, 15, 400, 96, "Effects", false},
};

} // namespace

std::span<const SoundRow> SoundTable() { return kSounds; }
std::span<const PoolRow> PoolTable() { return kPools; }

const SoundRow* FindSound(std::string_view asset, std::string_view group) {
    for (const SoundRow& row : kSounds)
        if (row.asset == asset && row.group == group) return &row;
    return nullptr;
}

} // namespace content::audio
