/*
 * Builds a blast as one parent object with three child particle bursts, and puts the damage on the
 * parent as a game::Explode. The visuals scale mostly with the tuning's size, while the radius
 * sets the reach of both the fireball's lights and the damage. A radius and power that
 * Explode::Valid rejects give the same visuals without the Explode. Either way a TimedDestroy on
 * the parent ends the effect.
 */
#include "content/effects/Blasts.h"

#include "game/enemies/Character.h"
#include "game/enemies/Explode.h"

#include "engine/core/Log.h"
#include "engine/render/effects/ParticleSystem.h"

#include <set>
#include <string>

namespace content::effects {

using namespace engine;

namespace {

// Lifetime, speed and size are upper bounds, each drawn per particle from a fraction of the bound
// up to it. Negative gravity makes the particles rise.
ParticleSystem* Burst(GameObject* parent, const char* name, int count, float speed, float size, float lifetime,
                      Color from, Color to, float gravity) {
    GameObject* g = GameObject::Create(name, parent->transform());
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.duration = 0.2f;
    ps->main.loop = false;
    ps->main.startLifetime = MinMax::Between(lifetime * 0.6f, lifetime);
    ps->main.startSpeed = MinMax::Between(speed * 0.4f, speed);
    ps->main.startSize = MinMax::Between(size * 0.5f, size);
    ps->main.startColor = MinMaxColor(from);
    ps->main.startColor.colorMax = to;
    ps->main.startColor.range = true;
    ps->main.gravityModifier = gravity;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = count;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {ParticleBurst{.time = 0, .count = count}};
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->shape.radius = size * 0.25f;
    return ps;
}

} // namespace

GameObject* BuildBlast(const BlastTuning& t) {
    GameObject* g = GameObject::Create("Explosion");
    ParticleSystem* fire = Burst(g, "Fireball", 28, t.size * 3, t.size, 0.55f, Color(1, 0.45f, 0.08f),
                                 Color(1, 0.85f, 0.35f), -0.2f);
    fire->lights.enabled = true;
    fire->lights.ratio = 0.1f;
    // A tenth of 28 particles would be about 3 lights, so this cap decides.
    fire->lights.maxLights = 2;
    fire->lights.range = t.radius * 2;
    fire->lights.intensity = 3;
    fire->lights.color = Color(1, 0.6f, 0.25f);
    Burst(g, "Smoke", 16, t.size * 1.2f, t.size * 1.6f, 1.6f, Color(0.18f, 0.17f, 0.16f, 0.8f),
          Color(0.4f, 0.38f, 0.35f, 0.6f), -0.1f);
    Burst(g, "Debris", 14, t.size * 5, 0.15f, 0.9f, Color(0.25f, 0.2f, 0.15f), Color(0.5f, 0.4f, 0.3f), 1);

    if (!game::Explode::Valid(t.radius, t.power)) {
        // a tuning that cannot act: the effect stays, its blast does not; said once per tuning
        static std::set<std::string> refused;
        // Tunings that differ only in other fields share this key, and so one message.
        std::string key = fmt::format("{} {}", t.radius, t.power);
        if (refused.insert(key).second)
            Log::Error("Explode: a blast of radius {} and power {} is refused", t.radius, t.power);
        // Must outlast the longest particles, the smoke's 1.6 s, or they vanish in mid-air.
        g->AddComponent<TimedDestroy>()->seconds = 2.5f;
        return g;
    }
    auto* blast = g->AddComponent<game::Explode>();
    blast->radius = t.radius;
    blast->damage = t.damage;
    blast->power = t.power;
    blast->upwardsModifier = 1;
    blast->damagePlayer = t.damagePlayer;
    blast->soundGroup = t.soundGroup;
    blast->tally = t.tally;
    // These fields take bit masks, so the layer indices are shifted.
    blast->bodyExplodeLayer = 1 << game::Character::kAliveLayer;
    blast->explodeForceLayer = 1 << game::Character::kDeadLayer;
    g->AddComponent<TimedDestroy>()->seconds = 2.5f;
    return g;
}

} // namespace content::effects
