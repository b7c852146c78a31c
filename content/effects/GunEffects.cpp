#include "content/effects/GunEffects.h"
#include "content/effects/Fire.h"

#include "game/enemies/Character.h"

#include "engine/render/effects/LineRenderer.h"
#include "engine/render/effects/ParticleSystem.h"

namespace content::effects {

using namespace engine;

namespace {

struct Impact {
    const char* path;
    Color from, to;
    int count;
    float speed, size, lifetime, gravity, spread;
};

/// one burst, flying back from the surface (the effect looks along the shot)
GameObject* BuildImpact(const Impact& look) {
    GameObject* g = GameObject::Create("Impact");
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.duration = 0.2f;
    ps->main.loop = false;
    ps->main.startLifetime = MinMax::Between(look.lifetime * 0.6f, look.lifetime);
    ps->main.startSpeed = MinMax::Between(look.speed * 0.5f, look.speed);
    ps->main.startSize = MinMax::Between(look.size * 0.5f, look.size);
    ps->main.startColor = MinMaxColor(look.from);
    ps->main.startColor.colorMax = look.to;
    ps->main.startColor.range = true;
    ps->main.gravityModifier = look.gravity;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = look.count;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {ParticleBurst{.time = 0, .count = look.count}};
    ps->shape.angle = look.spread;
    ps->shape.radius = 0.05f;
    ps->shape.rotation = {0, 180, 0}; // back toward the shooter
    return g;
}

constexpr Impact kBlood{"Effects/Blood", {0.55f, 0.02f, 0.02f, 1}, {0.8f, 0.08f, 0.05f, 1}, 14, 3.5f, 0.3f, 0.5f, 1.2f, 40};
constexpr Impact kSparks{"Effects/Sparks", {1, 0.85f, 0.4f, 1}, {1, 1, 0.8f, 1}, 10, 7, 0.12f, 0.25f, 0.6f, 55};
constexpr Impact kSplinters{"Effects/Splinters", {0.45f, 0.3f, 0.15f, 1}, {0.7f, 0.52f, 0.3f, 1}, 9, 4, 0.18f, 0.6f, 1.5f, 45};
constexpr Impact kDust{"Effects/Dust", {0.5f, 0.46f, 0.4f, 0.7f}, {0.7f, 0.66f, 0.58f, 0.5f}, 8, 1.6f, 0.6f, 0.7f, -0.05f, 35};

GameObject* BuildTrail() {
    GameObject* g = GameObject::Create("BulletTrail");
    auto* line = g->AddComponent<LineRenderer>();
    line->useWorldSpace = true;
    // wider than a bullet, so that a tracer reads at a hundred metres
    line->startWidth = 0.04f;
    line->endWidth = 0.12f;
    line->startColor = Color(1, 0.9f, 0.55f, 0);
    line->endColor = Color(1, 0.95f, 0.7f, 0.85f);
    return g;
}

} // namespace

void RegisterGunEffects() {
    Resources::Register("Effects/BulletTrail", BuildTrail);
    for (const Impact* look : {&kBlood, &kSparks, &kSplinters, &kDust})
        Resources::Register(look->path, [look] { return BuildImpact(*look); });
}

std::vector<game::Gun::HitEffect> GunHitEffects() {
    auto effect = [](const char* pattern, const char* vfx, const char* sound) {
        return game::Gun::HitEffect{.namePattern = pattern, .vfx = Resources::LoadObject(vfx), .soundGroup = sound};
    };
    return {
        // a body's bones (and the boss's crew) bleed
        effect("zombie|hips|spine|chest|neck|head|jaw|torso|upperarm|lowerarm|forearm|upperleg|lowerleg|thigh|shin|"
               "hand|foot|body",
               "Effects/Blood", "effect/bullet_hit_body/diff"),
        effect("wood|tree|trunk|fence|door|deck|hay|crate|plank|barn", "Effects/Splinters", "effect/bullet_hit/diff"),
        effect("metal|steel|wreck|rail|post|sign|mailbox|car|truck|heli|hull|barrel|drum|bomb|mine",
               "Effects/Sparks", "effect/bullet_hit_metal/diff"),
        // the road, ground, stone and anything else
        effect(".", "Effects/Dust", "effect/bullet_hit/diff"),
    };
}

ParticleSystem* BuildMuzzleFire(Transform* muzzle) {
    GameObject* g = GameObject::Create("Fire", muzzle);
    g->layer = muzzle->gameObject()->layer;
    // a flash along the barrel: one burst of six, gone in a tenth of a second
    ParticleSystem* ps = AddFire(g, {.lifetime = {0.04f, 0.08f},
                                     .speed = {4, 8},
                                     .size = {0.12f, 0.28f},
                                     .cool = Color(1, 0.55f, 0.15f, 1),
                                     .hot = Color(1, 0.9f, 0.45f, 1),
                                     .space = ParticleSystemSimulationSpace::Local,
                                     .maxParticles = 12,
                                     .rate = 0,
                                     .angle = 12,
                                     .radius = 0.02f,
                                     .rotation = {0, 0, 0},
                                     .lightRatio = 0.2f,
                                     .maxLights = 1,
                                     .lightRange = 3,
                                     .lightColor = Color(1, 0.7f, 0.3f)});
    ps->main.duration = 0.1f;
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    ps->emission.bursts = {ParticleBurst{.time = 0, .count = 6}};
    return ps;
}

int PlayerShotMask() {
    // living bodies' bones lie on a layer of their own, inside the carrier capsule; the
    // capsule's layer is left out, so that the nearest hit is mostly the one that counts
    return (1 << 0) | (1 << game::Character::kPartLayer) | (1 << game::Character::kDeadLayer);
}

int PlayerTargetMask() { return 1 << game::Character::kPartLayer; }

} // namespace content::effects
