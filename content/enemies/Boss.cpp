// "Enemies/Boss": the attack helicopter of the boss stages, built of primitives: hull,
// cockpit glass, tail boom and fin, skids, main and tail rotors, a chin turret with
// its gun, and two rocket pods. The root keeps level with the vehicle; the animator
// flies the "Body" child around it for the passes:
//
//   Away         far ahead and high, out of the fight
//   EnterBack    in from behind to hover ahead of the vehicle to one side (the root
//                is 15–20 m to a side); in range it opens the attack area and fires, then hovers
//   Leave        climbs away ahead; fire stops and the attack area closes
//   EnterRocket  dives in from ahead, nose to the vehicle, hovers 34 m in front and
//                fires its rockets
//
// The hull is on the living-body layer, which blasts reach; a trigger copy of its outline
// on the body-part layer carries the receiver that the player's aim and shots find, with
// the lock-on point above the cockpit.

#include "content/effects/GunEffects.h"
#include "content/enemies/Enemies.h"

#include "game/enemies/BossGun.h"
#include "game/enemies/BossHelicopter.h"
#include "game/enemies/Character.h"
#include "game/vehicle/HitReceiver.h"
#include "game/vehicle/RocketSkill.h"
#include "game/vehicle/Vehicle.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/Synth.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/effects/ParticleSystem.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace content {

using namespace engine;
using game::BossGun;
using game::BossHelicopter;

namespace {

using MaterialPtr = std::shared_ptr<Material>;

struct Paint {
    MaterialPtr hull = std::make_shared<Material>("Boss Hull", Color(0.22f, 0.27f, 0.18f));
    MaterialPtr belly = std::make_shared<Material>("Boss Belly", Color(0.32f, 0.35f, 0.3f));
    MaterialPtr glass = std::make_shared<Material>("Boss Glass", Color(0.12f, 0.18f, 0.22f));
    MaterialPtr metal = std::make_shared<Material>("Boss Metal", Color(0.16f, 0.16f, 0.17f));
    MaterialPtr blade = std::make_shared<Material>("Boss Blade", Color(0.08f, 0.08f, 0.08f));
    MaterialPtr warning = std::make_shared<Material>("Boss Stripe", Color(0.75f, 0.55f, 0.1f));
};

const Paint& Paints() {
    static const Paint p;
    return p;
}

GameObject* Node(const char* name, Transform* parent, Vector3 at = {}, Vector3 euler = {}) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalEulerAngles(euler);
    return g;
}

GameObject* Part(const char* name, Transform* parent, PrimitiveType type, Vector3 at, Vector3 size, MaterialPtr m,
                 Vector3 euler = {}) {
    GameObject* g = CreatePrimitive(type, std::move(m), parent);
    g->name = name;
    g->layer = parent->gameObject()->layer;
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalEulerAngles(euler);
    g->transform()->SetLocalScale(size);
    return g;
}

// ---------------------------------------------------------------- sounds

synth::Recipe RotorLoopRecipe() {
    // blade slap at 14 Hz over a turbine whine, whole cycles in the 1 s loop
    synth::Recipe r{.name = "boss_rotor_loop", .length = 1.0f, .seed = 21, .loop = true, .peak = 0.8f};
    synth::Envelope xfade{.attack = 0.05f, .decay = 0, .sustain = 1, .release = 0.05f, .exponential = false};
    r.layers.push_back({.wave = synth::Wave::Noise, .duration = 1, .gain = 0.9f, .tremoloHz = 14,
                        .tremoloDepth = 0.9f, .envelope = xfade,
                        .filter = {.type = synth::FilterType::LowPass, .cutoff = 500, .poles = 2}});
    r.layers.push_back({.wave = synth::Wave::Saw, .duration = 1, .frequency = 42, .gain = 0.4f,
                        .tremoloHz = 14, .tremoloDepth = 0.5f, .envelope = xfade,
                        .filter = {.type = synth::FilterType::LowPass, .cutoff = 260, .poles = 2}});
    r.layers.push_back({.wave = synth::Wave::Sine, .duration = 1, .frequency = 2200, .gain = 0.05f,
                        .envelope = xfade});
    return r;
}

synth::Recipe PowerDownRecipe() {
    // the rotor winding down while the turbine falls silent
    synth::Recipe r{.name = "boss_power_down", .seed = 22, .peak = 0.85f};
    r.layers.push_back({.wave = synth::Wave::Noise, .duration = 2.5f, .gain = 0.9f, .tremoloHz = 10,
                        .tremoloDepth = 0.9f,
                        .envelope = {.attack = 0.01f, .decay = 2.5f, .sustain = 0.2f, .release = 0.5f},
                        .filter = {.type = synth::FilterType::LowPass, .cutoff = 600, .endCutoff = 150, .poles = 2}});
    r.layers.push_back({.wave = synth::Wave::Sine, .duration = 2.5f, .frequency = 2200, .endFrequency = 200,
                        .gain = 0.12f, .envelope = {.attack = 0.01f, .decay = 2.5f, .sustain = 0, .release = 0.2f}});
    return r;
}

AudioClipPtr RotorLoop() {
    static const AudioClipPtr clip = synth::RenderDeferred(RotorLoopRecipe());
    return clip;
}

AudioClipPtr PowerDown() {
    static const AudioClipPtr clip = synth::RenderDeferred(PowerDownRecipe());
    return clip;
}

// ---------------------------------------------------------------- flight

using Keys = std::vector<std::pair<float, Vector3>>;

std::shared_ptr<AnimationClip> Flight(const char* name, float length, bool loop, const Keys& position,
                                      const Keys& euler) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = loop;
    clip->SetPositionCurve("Body", position);
    clip->SetRotationCurve("Body", euler);
    return clip;
}

AnimatorState State(const char* name, std::shared_ptr<AnimationClip> clip) {
    AnimatorState s;
    s.name = name;
    s.clip = std::move(clip);
    return s;
}

const Vector3 kAway{0, 45, 160};
// ahead of the vehicle and to its side (the root is), where the chase camera sees it: far
// and low enough that at 15-20 m to a side it stays below the HUD's bars in the top left
// corner, on 16:9, 16:10 and 4:3 screens alike
const Vector3 kBeside{0, 6, 26};
const Vector3 kAhead{0, 14, 34};

std::shared_ptr<const AnimatorController> Controller() {
    static const std::shared_ptr<const AnimatorController> shared = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "BossHelicopter";
        using T = AnimatorParameterType;
        // the first pass is a gun pass
        c->parameters = {{.name = "Random01", .type = T::Float, .defaultFloat = 0.5f},
                         {.name = "Speed", .type = T::Float},
                         {.name = "EnterRocket", .type = T::Trigger},
                         {.name = "EnterBack", .type = T::Trigger},
                         {.name = "Leave", .type = T::Trigger}};

        AnimatorState away = State("BossHelicopterAway", Flight("Away", 2, true, {{0, kAway}, {1, kAway + Vector3{0, 2, 0}}, {2, kAway}},
                                                                 {{0, {0, 0, 0}}, {2, {0, 0, 0}}}));

        auto enterBack = Flight("EnterBack", 3, false,
                                {{0, {0, 28, -60}}, {1.8f, {0, 12, 8}}, {3, kBeside}},
                                {{0, {12, 0, 0}}, {1.8f, {6, 0, 0}}, {3, {-4, 0, 0}}});
        enterBack->AddEvent(0, "OutAttackArea");
        enterBack->AddEvent(1.8f, "InAttackArea");
        enterBack->AddEvent(2.2f, "Attack");
        AnimatorState back = State("BossHelicopterEnterBack", enterBack);
        back.transitions = {{.destination = "BossHelicopterGunRun", .hasExitTime = true, .exitTime = 1, .duration = 0.3f}};

        AnimatorState gunRun = State("BossHelicopterGunRun",
                                     Flight("GunRun", 4, true,
                                            {{0, kBeside}, {1, kBeside + Vector3{0, 1, 3}}, {2, kBeside + Vector3{0, 0.5f, 5}},
                                             {3, kBeside + Vector3{0, 1.2f, 2}}, {4, kBeside}},
                                            {{0, {-4, 0, 0}}, {1, {-2, 0, 4}}, {2, {-6, 0, 0}}, {3, {-2, 0, -4}}, {4, {-4, 0, 0}}}));

        auto leave = Flight("Leave", 3, false, {{0, kBeside}, {1.5f, {0, 25, 60}}, {3, kAway}},
                            {{0, {-4, 0, 0}}, {1, {18, 0, 0}}, {3, {0, 0, 0}}});
        leave->AddEvent(0, "StopFire");
        leave->AddEvent(0, "OutAttackArea");
        AnimatorState leaving = State("BossHelicopterLeave", leave);
        leaving.transitions = {{.destination = "BossHelicopterAway", .hasExitTime = true, .exitTime = 1, .duration = 0.3f}};

        // nose down toward the vehicle 34 m behind and 13 m below the hover point. High
        // enough that a wreck shot down here, flung back along the road, clears the
        // vehicle driving under it instead of landing on its bonnet
        auto enterRocket = Flight("EnterRocket", 10, false,
                                  {{0, kAway}, {2.0f, {0, 18, 46}}, {3.0f, kAhead}, {7, kAhead + Vector3{1.5f, 1, -3}},
                                   {10, kAhead}},
                                  {{0, {20, 180, 0}}, {2.0f, {10, 180, 0}}, {3.0f, {21, 180, 0}}, {7, {21, 180, 3}},
                                   {10, {21, 180, 0}}});
        enterRocket->AddEvent(2.0f, "InAttackArea");
        enterRocket->AddEvent(3.0f, "RocketAttack");
        AnimatorState rocket = State(BossHelicopter::kRocketState, enterRocket);

        using M = ConditionMode;
        AnimatorLayer base{.name = "Base", .defaultWeight = 1};
        base.states = {away, back, gunRun, leaving, rocket};
        base.defaultState = "BossHelicopterAway";
        base.anyStateTransitions = {
            {.destination = BossHelicopter::kRocketState, .conditions = {{M::If, "EnterRocket"}}, .duration = 0.5f},
            {.destination = "BossHelicopterEnterBack", .conditions = {{M::If, "EnterBack"}}, .duration = 0.5f},
            {.destination = "BossHelicopterLeave", .conditions = {{M::If, "Leave"}}, .duration = 0.5f}};
        c->layers.push_back(base);
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return shared;
}

// ---------------------------------------------------------------- effects

ParticleSystem* Plume(GameObject* g, Color from, Color to, float rate, float size, float speed, float lifetime) {
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.loop = true;
    ps->main.duration = 1;
    ps->main.startLifetime = MinMax::Between(lifetime * 0.6f, lifetime);
    ps->main.startSpeed = MinMax::Between(speed * 0.5f, speed);
    ps->main.startSize = MinMax::Between(size * 0.6f, size);
    ps->main.startColor = MinMaxColor(from);
    ps->main.startColor.colorMax = to;
    ps->main.startColor.range = true;
    ps->main.gravityModifier = -0.05f;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = static_cast<int>(rate * lifetime) + 4;
    ps->emission.rateOverTime = rate;
    ps->shape.angle = 15;
    ps->shape.radius = 0.3f;
    return ps;
}

ParticleSystem* BuildRockets(Transform* pod) {
    GameObject* g = Node("Rockets", pod, {0, 0, 0.8f});
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 1.2f;
    ps->main.startLifetime = MinMax::Between(4, 4);
    ps->main.startSpeed = MinMax::Between(30, 34);
    ps->main.startSize = MinMax::Between(0.35f, 0.35f);
    ps->main.startColor = MinMaxColor(Color(1, 0.7f, 0.3f));
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = 16;
    ps->emission.rateOverTime = 7;
    ps->shape.angle = 3;
    ps->shape.radius = 0.6f;
    ps->lights.enabled = true;
    ps->lights.ratio = 0.5f;
    ps->lights.maxLights = 4;
    ps->lights.range = 6;
    ps->lights.intensity = 2;
    ps->lights.color = Color(1, 0.6f, 0.25f);
    // a rocket bursts on the road or the vehicle
    ps->collision.enabled = true;
    ps->collision.collidesWith = (1 << 0) | (1 << game::Vehicle::kPlayerLayer) | (1 << 6) | (1 << 17);
    ps->collision.lifetimeLoss = 1;
    ps->collision.bounce = 0;
    return ps;
}

// ---------------------------------------------------------------- the helicopter

GameObject* BuildBoss() {
    const Paint& p = Paints();
    GameObject* root = GameObject::Create("Boss");
    Transform* r = root->transform();

    // the body first: the wreck's layer change takes the root's first child
    GameObject* body = Node("Body", r, kAway);
    body->layer = game::Character::kAliveLayer;
    Transform* b = body->transform();
    auto* rb = body->AddComponent<Rigidbody>(RigidbodyDef{.mass = 3000, .drag = 0.1f, .angularDrag = 0.5f, .isKinematic = true});
    body->AddComponent<BoxCollider>(Vector3{2.4f, 2.4f, 6.0f}, Vector3{0, 0, 0.4f});
    body->AddComponent<BoxCollider>(Vector3{0.8f, 1.2f, 5.5f}, Vector3{0, 0.4f, -5.2f});
    // the same outline once more as triggers on the body-part layer: what the player's
    // aim and shots look for (they pass through the living-body layer, which blasts reach)
    GameObject* target = Node("HullTarget", b);
    target->layer = game::Character::kPartLayer;
    for (auto [size, centre] : {std::pair{Vector3{2.4f, 2.4f, 6.0f}, Vector3{0, 0, 0.4f}},
                                std::pair{Vector3{0.8f, 1.2f, 5.5f}, Vector3{0, 0.4f, -5.2f}}})
        target->AddComponent<BoxCollider>(size, centre)->SetIsTrigger(true);
    auto* receiver = target->AddComponent<game::HitReceiver>();

    Part("Hull", b, PrimitiveType::Capsule, {0, 0, 0.4f}, {2.2f, 3.2f, 2.2f}, p.hull, {90, 0, 0});
    Part("Belly", b, PrimitiveType::Cube, {0, -0.75f, 0.4f}, {1.8f, 0.5f, 4.6f}, p.belly);
    Part("Cockpit", b, PrimitiveType::Sphere, {0, 0.35f, 2.5f}, {1.5f, 1.3f, 2.2f}, p.glass);
    Part("Boom", b, PrimitiveType::Cylinder, {0, 0.35f, -4.4f}, {0.55f, 2.8f, 0.55f}, p.hull, {90, 0, 0});
    Part("Fin", b, PrimitiveType::Cube, {0, 1.2f, -7.0f}, {0.15f, 1.8f, 1.1f}, p.hull, {-20, 0, 0});
    Part("Stabiliser", b, PrimitiveType::Cube, {0, 0.4f, -6.4f}, {2.2f, 0.1f, 0.7f}, p.hull);
    Part("Stripe", b, PrimitiveType::Cube, {0, 0.35f, -2.6f}, {0.6f, 0.6f, 0.4f}, p.warning);
    for (float side : {-1.0f, 1.0f}) {
        Part("Skid", b, PrimitiveType::Cube, {side * 1.1f, -1.55f, 0.4f}, {0.12f, 0.12f, 4.2f}, p.metal);
        Part("Strut", b, PrimitiveType::Cube, {side * 0.95f, -1.25f, 1.6f}, {0.1f, 0.6f, 0.1f}, p.metal, {0, 0, side * 20});
        Part("Strut", b, PrimitiveType::Cube, {side * 0.95f, -1.25f, -0.8f}, {0.1f, 0.6f, 0.1f}, p.metal, {0, 0, side * 20});
        Part("Wing", b, PrimitiveType::Cube, {side * 1.7f, -0.2f, 0.2f}, {1.4f, 0.12f, 0.8f}, p.hull);
    }
    Part("Mast", b, PrimitiveType::Cylinder, {0, 1.35f, 0.4f}, {0.3f, 0.25f, 0.3f}, p.metal);

    GameObject* mainRotor = Node("MainRotor", b, {0, 1.65f, 0.4f});
    Part("Hub", mainRotor->transform(), PrimitiveType::Cylinder, {}, {0.45f, 0.08f, 0.45f}, p.metal);
    for (float yaw : {0.0f, 90.0f})
        Part("Blade", mainRotor->transform(), PrimitiveType::Cube, {}, {0.35f, 0.04f, 11.5f}, p.blade, {0, yaw, 0});
    GameObject* tailRotor = Node("TailRotor", b, {0.35f, 1.1f, -7.0f});
    for (float roll : {0.0f, 90.0f})
        Part("Blade", tailRotor->transform(), PrimitiveType::Cube, {}, {0.05f, 2.0f, 0.2f}, p.blade, {roll, 0, 0});

    GameObject* lockOn = Node("LockOn", b, {0, 0.5f, 1.0f});

    // chin turret: the turret turns to the vehicle, the gun under it spreads its shots
    GameObject* turret = Node("Turret", b, {0, -1.0f, 2.6f});
    Part("TurretBall", turret->transform(), PrimitiveType::Sphere, {}, {0.55f, 0.55f, 0.55f}, p.metal);
    GameObject* gunNode = Node("Gun", turret->transform());
    Part("Barrel", gunNode->transform(), PrimitiveType::Cylinder, {0, 0, 0.7f}, {0.1f, 0.6f, 0.1f}, p.metal, {90, 0, 0});
    GameObject* muzzle = Node("Muzzle", gunNode->transform(), {0, 0, 1.4f});
    auto* flash = muzzle->AddComponent<Light>();
    flash->type = LightType::Point;
    flash->range = 8;
    flash->color = Color(1, 0.75f, 0.4f);
    auto* gun = gunNode->AddComponent<BossGun>();
    // short bursts that often miss: a pass costs a few tens of health
    gun->fpm = 180;
    gun->damage = 3;
    gun->muzzle = muzzle;
    gun->muzzleLight = flash;
    gun->bulletTrail = Resources::LoadObject("Effects/BulletTrail");
    gun->layer = (1 << 0) | (1 << game::Vehicle::kPlayerLayer) | (1 << 6) | (1 << 17);
    gun->recoilForce = 4;
    gun->minDeviation = 30;
    for (const auto& e : effects::GunHitEffects()) gun->hitEffectList.push_back({e.namePattern, e.vfx, e.soundGroup});

    GameObject* pods = Node("RocketPods", b, {0, -0.35f, 0.6f});
    for (float side : {-1.0f, 1.0f})
        Part("Pod", pods->transform(), PrimitiveType::Cylinder, {side * 2.1f, 0, 0}, {0.45f, 0.7f, 0.45f}, p.metal, {90, 0, 0});
    ParticleSystem* rockets = BuildRockets(pods->transform());
    rockets->gameObject()->AddComponent<game::Rocket>()->explodePs = Resources::LoadObject("Effects/Blast/BossRocket");

    GameObject* smoke = Node("Smoke", b, {0, 0.9f, -1.0f}, {-90, 0, 0});
    Plume(smoke, Color(0.15f, 0.15f, 0.15f, 0.8f), Color(0.35f, 0.35f, 0.35f, 0.6f), 18, 1.6f, 3, 2.2f);
    smoke->SetActive(false);
    GameObject* fire = Node("Fire", b, {0, 0.9f, -0.6f}, {-90, 0, 0});
    ParticleSystem* flames = Plume(fire, Color(1, 0.4f, 0.05f), Color(1, 0.8f, 0.3f), 30, 0.9f, 4, 0.6f);
    flames->lights.enabled = true;
    flames->lights.ratio = 0.05f;
    flames->lights.maxLights = 1;
    flames->lights.range = 6;
    flames->lights.color = Color(1, 0.5f, 0.2f);
    fire->SetActive(false);

    auto* animator = root->AddComponent<Animator>();
    animator->controller = Controller();
    animator->updateMode = AnimatorUpdateMode::AnimatePhysics;

    auto* engineSound = root->AddComponent<AudioSource>();
    engineSound->clip = RotorLoop();
    engineSound->loop = true;
    engineSound->playOnAwake = true;
    engineSound->spatialBlend = 1;
    engineSound->maxDistance = 250;

    auto* boss = root->AddComponent<BossHelicopter>();
    boss->health = 200;
    boss->rb = rb;
    boss->bladeMain = mainRotor->transform();
    boss->bladeBack = tailRotor->transform();
    boss->animator = animator;
    boss->gun = gun;
    boss->rocketPs = rockets;
    boss->gunTurret = turret->transform();
    boss->audioSource = engineSound;
    boss->powerDown = PowerDown();
    boss->selfExplode = Resources::LoadObject("Effects/BossWreckExplosion");
    boss->smoke = smoke;
    boss->fire = fire;
    boss->hitReceiver = receiver;
    boss->lockonObject = lockOn;
    // outside the attack area nothing locks on
    receiver->lockonObject = nullptr;
    return root;
}

GameObject* BuildWreckExplosion() {
    GameObject* g = GameObject::Create("BossWreckExplosion");
    auto* ps = Plume(g, Color(1, 0.45f, 0.08f), Color(1, 0.85f, 0.35f), 0, 4, 10, 1.0f);
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    ps->main.maxParticles = 40;
    ps->emission.bursts = {ParticleBurst{.time = 0, .count = 40}};
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->shape.radius = 1.5f;
    ps->lights.enabled = true;
    ps->lights.ratio = 0.05f;
    ps->lights.maxLights = 2;
    ps->lights.range = 20;
    ps->lights.intensity = 4;
    ps->lights.color = Color(1, 0.6f, 0.25f);
    return g;
}

} // namespace

void RegisterBoss() {
    Resources::Register("Effects/BossWreckExplosion", BuildWreckExplosion);
    Resources::Register("Enemies/Boss", BuildBoss);
}

std::vector<synth::Recipe> BossSoundRecipes() { return {RotorLoopRecipe(), PowerDownRecipe()}; }

} // namespace content
