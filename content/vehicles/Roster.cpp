// The roster, in showroom order: each vehicle is the shared build with a frame of its own
// (size, handling), its own dressing and its skill. Prices, levels, paints and skill
// numbers come from assets/vehicles/<name>.json.

#include "content/effects/Blasts.h"
#include "content/effects/Fire.h"
#include "content/audio/AudioContent.h"
#include "content/effects/GunEffects.h"
#include "content/vehicles/VehicleKit.h"
#include "content/vehicles/Vehicles.h"

#include "game/enemies/Reel.h"
#include "game/vehicle/GolfSkill.h"
#include "game/vehicle/RocketSkill.h"
#include "game/vehicle/TankSkill.h"
#include "game/vehicle/TurboSkill.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/Recipes.h"
#include "engine/render/effects/ParticleSystem.h"

#include <memory>
#include <optional>
#include <string>

namespace content {

using namespace engine;
using namespace kit;

namespace {

/// the explosion templates of a vehicle's skill variants, "Effects/Blast/<vehicle>/<1|2>";
/// the sheet is read once, when the first blast is built
void RegisterBlasts(const std::string& vehicle, float power, float size) {
    // Both builders capture this one holder by shared pointer, so it outlives the call, and
    // whichever variant is built first fills it for the other.
    auto sheet = std::make_shared<std::optional<VehicleSheet>>();
    // Index 0 is registered as 1 and index 1 as 2; the launcher and the turret form the same path
    // with variant + 1, so both sides have to change together.
    for (int variant = 0; variant < 2; ++variant)
        Resources::Register("Effects/Blast/" + vehicle + "/" + std::to_string(variant + 1),
                            [sheet, vehicle, variant, power, size] {
                                // Loading waits until a builder runs, so registration itself reads
                                // no sheet; the empty optional is what marks the sheet as not yet
                                // read.
                                if (!*sheet) *sheet = VehicleSheet::Load(vehicle);
                                const VehicleSheet::SkillTuning& t = (*sheet)->skillVariant[variant];
                                return effects::BuildBlast(
                                    {.radius = t.radius, .damage = t.damage, .power = power, .size = size});
                            });
}

// ---- Golf: the free starter ----------------------------------------------------------

void GolfCharm(const Build& b, GameObject* v, int variant) {
    // a lucky charm on the mirror; the upgraded one is gilded
    v->AddComponent<game::GolfSkill>()->chanceBuffer = b.sheet.chanceBuffer[variant];
    const float s = 0.08f + 0.04f * variant;
    Part("Charm", v->transform(), PrimitiveType::Sphere, {0, 0.78f, 0.55f}, Vector3(s, s, s),
         variant == 0 ? b.looks.olive : b.looks.brass);
}

// Body, cabin and wheel sizes stay at the Frame's defaults, and dress stays unset, which
// BuildVehicle checks before calling it.
GameObject* BuildGolf() {
    Frame f;
    f.name = "Golf";
    f.def = VehicleDef{.mass = 1100, .engineForce = 9000, .maxSteerAngle = 30, .grip = 2.6f};
    f.skill = GolfCharm;
    return BuildVehicle(f);
}

// ---- Pickup: a roof launcher in the bed ------------------------------------------------

/// the rockets: a forward cone of collide-once particles that burst into blasts
ParticleSystem* RocketPs(Transform* pod, const VehicleSheet::SkillTuning& t, const std::string& blast, float spread) {
    // The rockets start just ahead of the tube mouths: the tubes are centred at 0.5 and 0.14 long,
    // so they end at 0.57.
    GameObject* g = Node("Rockets", pod, {0, 0, 0.6f});
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = true;
    ps->main.duration = 1;
    ps->main.startLifetime = 2.5f;
    ps->main.startSpeed = 40;
    ps->main.startSize = 0.3f;
    ps->main.startColor = MinMaxColor(Color(1, 0.8f, 0.35f));
    ps->main.gravityModifier = 0.15f;
    // In world space a rocket already in the air keeps its own course when the truck turns or
    // brakes.
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = t.rockets * 2 + 8;
    // A volley is spread over half a second: 6 rockets give a rate of 12 a second, under a cap of
    // 6 * 2 + 8 = 20 live particles. The system loops, so nothing here ends the volley after the
    // last rocket.
    ps->emission.rateOverTime = static_cast<float>(t.rockets) / 0.5f;
    ps->shape.angle = spread;
    ps->shape.radius = 0.2f;
    ps->shape.rotation = {3, 0, 0}; // a little down: the volley lands on the road ahead
    ps->lights.enabled = true;
    ps->lights.ratio = 0.3f;
    ps->lights.maxLights = 6;
    ps->lights.range = 3;
    ps->lights.color = Color(1, 0.6f, 0.2f);
    ps->collision.enabled = true;
    ps->collision.collidesWith = effects::PlayerShotMask();
    // A loss of 1 takes the whole lifetime at the first contact, so a rocket cannot bounce on and
    // hit again.
    ps->collision.lifetimeLoss = 1;
    ps->collision.radiusScale = 1;
    auto* rocket = g->AddComponent<game::Rocket>();
    // The blast is fetched by name while the launcher is being built, so RegisterBlasts must have
    // run for this vehicle by then.
    rocket->explodePs = Resources::LoadObject(blast);
    return ps;
}

// BuildSkill calls this once per variant with a separate node, so one truck carries both
// launchers, each with its own skill component, emitter and numbers.
void RocketLauncher(const Build& b, GameObject* v, int variant) {
    const VehicleSheet::SkillTuning& t = b.sheet.skillVariant[variant];
    const Looks& m = b.looks;
    Transform* pod = Node("Launcher", v->transform(), {0, 1.05f, -1.25f})->transform();
    Part("Rack", pod, PrimitiveType::Cube, {0, -0.18f, -0.1f}, {0.9f, 0.12f, 0.9f}, m.dark);
    const int rows = variant == 0 ? 2 : 3;
    // The box grows upward with the rows while its floor stays nearly level: 2 rows give a height
    // of 0.35 centred at 0, from -0.175 to 0.175; 3 rows give 0.52 centred at 0.1, from -0.16 to
    // 0.36. The tube rows at -0.08, 0.09 and 0.26 fit inside.
    Part("Pod", pod, PrimitiveType::Cube, {0, 0.1f * (rows - 2), 0}, {1.0f, 0.18f + 0.17f * (rows - 1), 1.1f},
         variant == 0 ? m.olive : m.dark);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < 4; ++col)
            LengthCylinder("Tube", pod, {-0.33f + 0.22f * col, -0.08f + 0.17f * row, 0.5f}, 0.07f, 0.14f, m.steel);
    auto* skill = v->AddComponent<game::RocketSkill>();
    skill->cooldown = t.cooldown;
    skill->ammo = t.ammo;
    // The pod node is also the parent of the rocket emitter, so turning it turns the volley as
    // well.
    skill->barrel = pod->gameObject();
    skill->soundGroup = "effect/rocket_launch/diff";
    skill->rocketPs = RocketPs(pod, t, "Effects/Blast/" + b.name + "/" + std::to_string(variant + 1),
                               variant == 0 ? 6.0f : 9.0f);
}

// Dressing hangs on the root and not on a skill node, so it is the same for both skill variants.
void PickupBed(const Build& b) {
    // the open bed behind the cab: side walls and a tailgate
    const Looks& m = b.looks;
    for (float x : {-0.9f, 0.9f})
        Part("Bed Wall", b.root, PrimitiveType::Cube, {x, 0.72f, -1.2f}, {0.1f, 0.35f, 2.1f}, m.dark);
    Part("Tailgate", b.root, PrimitiveType::Cube, {0, 0.72f, -2.27f}, {1.9f, 0.35f, 0.08f}, m.dark);
    Part("Roll Bar", b.root, PrimitiveType::Cube, {0, 1.25f, -0.25f}, {1.7f, 0.08f, 0.08f}, m.steel);
}

GameObject* BuildPickup() {
    Frame f;
    f.name = "Pickup";
    f.def = VehicleDef{.mass = 1000, .engineForce = 9600, .maxSteerAngle = 33, .grip = 2.8f};
    f.bodySize = {1.9f, 0.65f, 4.6f};
    f.bodyY = 0.22f;
    // The skid has to reach lower than the body to meet the ground first: its underside is at
    // -0.15 - 0.04 = -0.19, the body's at 0.22 - 0.325 = -0.105.
    f.skidY = -0.15f;
    f.skidSize = {1.7f, 0.08f, 4.2f};
    f.cabinSize = {1.6f, 0.6f, 1.5f};
    f.cabinAt = {0, 0.82f, 0.55f};
    f.wheelX = 0.85f;
    f.wheelZ = 1.5f;
    f.wheelRadius = 0.38f;
    // Fits the shared armour, fuel and speed modules to this body: the bull bar at z 2.08 moves to
    // 2.08 * 1.15 = 2.39, just ahead of the body's front at 2.3.
    f.moduleScale = {1.05f, 1.05f, 1.15f};
    // Sets the gun ring on the roof: the ring is built at height 1.08, so it lands at 1.16, and
    // the cabin's top is at 0.82 + 0.3 = 1.12. Change it together with the cabin.
    f.weaponOffset = {0, 0.08f, 0.5f};
    f.driverAt = {-0.38f, 0.5f, 0.5f};
    f.dress = PickupBed;
    f.skill = RocketLauncher;
    return BuildVehicle(f);
}

// ---- Viper: a turbo with an exhaust flame ------------------------------------------------

/// twin flames out of the exhaust at the back, shown while boosting
GameObject* ExhaustFlame(const Build& b, Transform* parent, Vector3 at, float spread, int variant) {
    // Both flames and both jets hang under this one node, so the skill needs a single pointer for
    // the whole fire.
    GameObject* fire = Node("Engine Fire", parent, at);
    for (float x : {-spread, spread}) {
        // The turn of -90 degrees about x lays the cone down with its upper end pointing backward.
        Part("Flame", fire->transform(), PrimitiveType::Cone, {x, 0, -0.3f}, {0.22f, 0.5f + 0.15f * variant, 0.22f},
             b.looks.fire, {-90, 0, 0});
        GameObject* jet = Node("Jet", fire->transform(), {x, 0, -0.2f});
        // a fast jet backward, orange to a hot blue
        effects::AddFire(jet, {.lifetime = {0.15f, 0.3f},
                               .speed = {6, 9},
                               .size = {0.15f, 0.35f},
                               .cool = Color(1, 0.5f, 0.1f),
                               .hot = Color(0.5f, 0.7f, 1),
                               .rate = 90,
                               .angle = 6,
                               .radius = 0.05f,
                               .rotation = {0, 180, 0},
                               .lightRatio = 0.05f,
                               .maxLights = 1,
                               .lightRange = 3});
    }
    return fire;
}

// Shared by the Viper and the Harvester. A frame's skill callback takes only the build, the node
// and the variant, so each of them wraps this in a lambda that adds its exhaust position and
// spacing.
void Turbo(const Build& b, GameObject* v, int variant, Vector3 exhaust, float spread) {
    const VehicleSheet::SkillTuning& t = b.sheet.skillVariant[variant];
    auto* skill = v->AddComponent<game::TurboSkill>();
    skill->cooldown = t.cooldown;
    skill->speedUpMultiplier = t.speedUpMultiplier;
    skill->fuelUse = t.fuelUse;
    skill->startAudioLocator = "effect/turbo_start";
    skill->runAudioLocator = "effect/turbo_run";
    skill->endAudioLocator = "effect/turbo_end";
    // the nozzles stay on show; the flame only while boosting
    for (float x : {-spread, spread})
        LengthCylinder("Nozzle", v->transform(), exhaust + Vector3(x, 0, 0.05f), 0.09f + 0.02f * variant, 0.3f,
                       variant == 0 ? b.looks.steel : b.looks.brass);
    skill->engineFire = ExhaustFlame(b, v->transform(), exhaust, spread, variant);
}

void ViperDress(const Build& b) {
    // a long bonnet scoop, side skirts and a low wing
    const Looks& m = b.looks;
    Part("Splitter", b.root, PrimitiveType::Cube, {0, -0.05f, 2.2f}, {1.9f, 0.05f, 0.3f}, m.dark);
    for (float x : {-0.96f, 0.96f})
        Part("Skirt", b.root, PrimitiveType::Cube, {x, -0.02f, 0}, {0.06f, 0.12f, 3.4f}, m.dark);
    Part("Stripe", b.root, PrimitiveType::Cube, {0, 0.41f, 0.6f}, {0.35f, 0.02f, 3.2f}, m.steel);
}

GameObject* BuildViper() {
    Frame f;
    f.name = "Viper";
    f.def = VehicleDef{.mass = 950, .engineForce = 11500, .maxSteerAngle = 28, .grip = 2.9f};
    f.bodySize = {1.85f, 0.45f, 4.4f};
    f.bodyY = 0.15f;
    f.skidY = -0.12f;
    f.skidSize = {1.6f, 0.08f, 4.0f};
    f.cabinSize = {1.4f, 0.4f, 1.6f};
    f.cabinAt = {0, 0.58f, -0.35f};
    f.wheelX = 0.82f;
    f.wheelZ = 1.45f;
    f.wheelRadius = 0.34f;
    f.wheelWidth = 0.3f;
    f.moduleScale = {1.03f, 0.8f, 1.1f};
    // The low roof needs a negative offset: the ring comes down from 1.08 to 0.83, and the cabin's
    // top is at 0.58 + 0.2 = 0.78.
    f.weaponOffset = {0, -0.25f, -0.15f};
    f.driverAt = {-0.35f, 0.25f, -0.3f};
    f.dress = ViperDress;
    f.skill = [](const Build& b, GameObject* v, int variant) { Turbo(b, v, variant, {0, 0.05f, -2.25f}, 0.4f); };
    return BuildVehicle(f);
}

// ---- Bulldog: a tank turret on an armoured truck ------------------------------------------

ParticleSystem* MuzzleFlash(Transform* at) {
    GameObject* g = Node("Flash", at);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 0.15f;
    ps->main.startLifetime = MinMax::Between(0.1f, 0.25f);
    ps->main.startSpeed = MinMax::Between(4, 10);
    ps->main.startSize = MinMax::Between(0.4f, 0.9f);
    ps->main.startColor = MinMaxColor(Color(1, 0.75f, 0.3f));
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = 30;
    // With no steady rate the flash is just the burst: 24 particles at the start of each play,
    // within the cap of 30.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {ParticleBurst{.time = 0, .count = 24}};
    ps->shape.angle = 18;
    ps->shape.radius = 0.1f;
    ps->lights.enabled = true;
    ps->lights.ratio = 0.1f;
    ps->lights.maxLights = 1;
    ps->lights.range = 8;
    ps->lights.intensity = 4;
    ps->lights.color = Color(1, 0.7f, 0.3f);
    return ps;
}

void TankTurret(const Build& b, GameObject* v, int variant) {
    const VehicleSheet::SkillTuning& t = b.sheet.skillVariant[variant];
    const Looks& m = b.looks;
    // The nodes nest as Body, Turret, Barrel, Muzzle, so a turn of the turret carries the barrel
    // along, and a tilt of the barrel carries the muzzle. The drawn parts hang beside these nodes
    // and can be resized without moving a pivot.
    Transform* hull = Node("Body", v->transform(), {0, 1.12f, -0.4f})->transform();
    Part("Turret Ring", hull, PrimitiveType::Cylinder, {0, 0, 0}, {1.3f, 0.06f, 1.3f}, m.dark);
    Transform* turret = Node("Turret", hull, {0, 0.05f, 0})->transform();
    Part("Turret Shell", turret, PrimitiveType::Cube, {0, 0.25f, -0.1f}, {1.2f, 0.45f, 1.5f},
         variant == 0 ? m.olive : m.dark);
    Part("Mantlet", turret, PrimitiveType::Cube, {0, 0.25f, 0.7f}, {0.5f, 0.35f, 0.2f}, m.steel);
    Transform* barrel = Node("Barrel", turret, {0, 0.27f, 0.7f})->transform();
    // The cannon is centred at half its length so that it begins at the barrel's pivot. The basic
    // one is 2.0 long with its muzzle at 2.2, the upgraded one 2.3 with its muzzle at 2.5, both
    // clear of the brake, which ends 0.125 past the cannon.
    const float length = 2.0f + 0.3f * variant;
    LengthCylinder("Cannon", barrel, {0, 0, length / 2}, 0.09f + 0.02f * variant, length, m.steel);
    LengthCylinder("Muzzle Brake", barrel, {0, 0, length}, 0.14f, 0.25f, m.dark);
    Transform* muzzle = Node("Muzzle", barrel, {0, 0, length + 0.2f})->transform();
    // the machine gun's ring sits on the turret's rear right (the module hangs 1.08 m below its ring)
    GameObject* mount = Node("Gun Point", turret, {0.38f, 0.47f - 1.08f, -0.55f});

    auto* skill = v->AddComponent<game::TankSkill>();
    skill->cooldown = t.cooldown;
    skill->ammo = t.ammo;
    skill->body = hull->gameObject();
    skill->turret = turret->gameObject();
    skill->barrel = barrel->gameObject();
    // This node rides on the turret and turns with it. A weapon module placed here has its ring at
    // 0.47, level with the top of the turret shell at 0.25 + 0.225 = 0.475.
    skill->gunPoint = mount;
    skill->flashPs = MuzzleFlash(muzzle);
    skill->explodePs = Resources::LoadObject("Effects/Blast/" + b.name + "/" + std::to_string(variant + 1));
    skill->fireAudioLocator = "far_effect/tank_fire/diff";
    skill->triggerAudioLocator = "effect/gun_empty";
    // a kick the heavy truck feels without being thrown off the road (a force of millions
    // for one physics step would fling it at tens of metres a second)
    skill->recoilForce = 150000;
    skill->shakePreset = ShakePreset{.strength = 2.6f, .frequency = 11, .sustain = 0.1f, .fadeOut = 0.7f};
    auto* motor = turret->gameObject()->AddComponent<AudioSource>();
    const auto clips = audio::Clips("effect", "turret");
    // The first clip of the group is used; an empty group leaves the source without a clip instead
    // of reading past the list.
    motor->clip = clips.empty() ? nullptr : clips.front();
    motor->loop = true;
    // The motor starts silent, and the skill gets the source to work with.
    motor->volume = 0;
    skill->turretAudioSource = motor;
}

void BulldogArmour(const Build& b) {
    const Looks& m = b.looks;
    Part("Ram", b.root, PrimitiveType::Wedge, {0, 0.15f, 2.55f}, {2.1f, 0.55f, 0.5f}, m.steel);
    for (float x : {-1.06f, 1.06f})
        Part("Side Plate", b.root, PrimitiveType::Cube, {x, 0.3f, -0.1f}, {0.08f, 0.5f, 3.9f}, m.dark);
}

GameObject* BuildBulldog() {
    Frame f;
    f.name = "Bulldog";
    f.def = VehicleDef{.mass = 1700, .engineForce = 12500, .maxSteerAngle = 27, .grip = 2.7f};
    f.bodySize = {2.1f, 0.8f, 4.8f};
    f.bodyY = 0.3f;
    f.skidY = -0.14f;
    f.skidSize = {1.9f, 0.08f, 4.3f};
    f.cabinSize = {1.9f, 0.5f, 1.4f};
    f.cabinAt = {0, 0.95f, 1.05f};
    f.wheelX = 0.95f;
    f.wheelZ = 1.6f;
    f.wheelRadius = 0.42f;
    f.wheelWidth = 0.34f;
    f.moduleScale = {1.17f, 1.2f, 1.2f};
    f.driverAt = {-0.4f, 0.55f, 1.0f};
    f.crashShake = ShakePreset{.strength = 0.9f, .frequency = 12, .sustain = 0.12f, .fadeOut = 0.4f};
    f.dress = BulldogArmour;
    f.skill = TankTurret;
    return BuildVehicle(f);
}

// ---- Harvester: a front reel and a turbo -------------------------------------------------

/// layer of the reel's trigger: a vehicle collider that sets off no mine
constexpr int kReelLayer = 17;

void HarvesterReel(const Build& b) {
    const Looks& m = b.looks;
    for (float x : {-1.05f, 1.05f})
        Part("Reel Arm", b.root, PrimitiveType::Cube, {x, 0.35f, 2.75f}, {0.12f, 0.14f, 1.1f}, m.dark);
    // The reel and its blade nodes carry the reel layer, but the drum and tines do not: Part puts
    // them on the body layer.
    GameObject* reel = Node("Reel", b.root, {0, 0.35f, 3.3f}, kReelLayer);
    CrossCylinder("Drum", reel->transform(), {}, 0.28f, 2.0f, m.steel);
    // Six blades stand 60 degrees apart, at 0 to 300. Each blade node sits on the drum's axis and
    // only its tine is set outward, from 0.45 - 0.17 = 0.28, exactly the drum's radius, to 0.62.
    for (int i = 0; i < 6; ++i) {
        GameObject* blade = Node("Blade", reel->transform(), {}, kReelLayer);
        blade->transform()->SetLocalEulerAngles({60.0f * static_cast<float>(i), 0, 0});
        Part("Tine", blade->transform(), PrimitiveType::Cube, {0, 0.45f, 0}, {1.95f, 0.34f, 0.05f}, m.tank);
    }
    // About as deep and high as the circle of the tines, 1.2 against 2 * 0.62 = 1.24, and a little
    // wider than the 2.0 drum.
    auto* trigger = reel->AddComponent<BoxCollider>(Vector3(2.2f, 1.2f, 1.2f));
    trigger->SetIsTrigger(true);
    reel->AddComponent<game::Reel>();
    // the grain tank behind the cab
    Part("Grain Tank", b.root, PrimitiveType::Cube, {0, 1.15f, -1.2f}, {1.8f, 0.8f, 1.8f}, m.olive);
    LengthCylinder("Spout", b.root, {0.8f, 1.7f, -0.6f}, 0.1f, 1.4f, m.dark);
}

GameObject* BuildHarvester() {
    Frame f;
    f.name = "Harvester";
    f.def = VehicleDef{.mass = 2000, .engineForce = 15000, .maxSteerAngle = 26, .grip = 2.7f};
    f.bodySize = {2.2f, 0.9f, 5.0f};
    f.bodyY = 0.35f;
    f.skidY = -0.14f;
    f.skidSize = {2.0f, 0.08f, 4.4f};
    f.cabinSize = {1.8f, 0.9f, 1.5f};
    f.cabinAt = {0, 1.25f, 1.0f};
    f.wheelX = 1.0f;
    f.wheelZ = 1.7f;
    f.wheelRadius = 0.5f;
    f.wheelWidth = 0.4f;
    // Hub and tyre share this height. With a radius of 0.5 the tyre as built reaches down to
    // -0.75, well below the skid's underside at -0.18.
    f.wheelY = -0.25f;
    f.moduleScale = {1.22f, 1.3f, 1.25f};
    f.weaponOffset = {0, 0.62f, 1.0f};
    f.driverAt = {-0.4f, 0.85f, 0.95f};
    f.crashShake = ShakePreset{.strength = 0.8f, .frequency = 11, .sustain = 0.12f, .fadeOut = 0.4f};
    f.dress = HarvesterReel;
    // The pipes stand high on the right, above the grain tank's top at 1.55 and behind its back at
    // -2.1, so the flame does not burn through the tank.
    f.skill = [](const Build& b, GameObject* v, int variant) { Turbo(b, v, variant, {0.7f, 1.6f, -2.35f}, 0.2f); };
    return BuildVehicle(f);
}

} // namespace

void RegisterVehicles() {
    // the guns' trails and impacts
    effects::RegisterGunEffects();
    // Draws the pictures under the keys that BuildSkill forms from the sheet's skill kind; a
    // second call, or a headless run, returns at once.
    RegisterSkillIcons();
    // Only these two vehicles load blasts. The name has to equal the frame's name, as it picks the
    // sheet and forms the path that the skill builder asks for.
    RegisterBlasts("Pickup", 6000, 2);
    RegisterBlasts("Bulldog", 12000, 3);
    // Only the builder is stored under the name; no vehicle is made at this point.
    Resources::Register("Vehicles/Golf", BuildGolf);
    Resources::Register("Vehicles/Pickup", BuildPickup);
    Resources::Register("Vehicles/Bulldog", BuildBulldog);
    Resources::Register("Vehicles/Viper", BuildViper);
    Resources::Register("Vehicles/Harvester", BuildHarvester);
}

// RoadNoiseClip takes the first entry, so the road noise has to stay at the front and the list
// must not be empty.
std::vector<synth::Recipe> VehicleSoundRecipes() { return {synth::RoadNoiseLoop()}; }

} // namespace content
