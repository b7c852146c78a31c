/*
 * Turns a FireLook into a particle system on an existing object, adding a renderer or flicker
 * component only when the look asks for one. Duration, looping and bursts are not part of a look,
 * so BuildMuzzleFire sets them on the returned system.
 */
#include "content/effects/Fire.h"

#include "game/front/dressing/SceneDressing.h"

#include "engine/render/passes/EffectsPass.h"

namespace content::effects {

using namespace engine;

ParticleSystem* AddFire(GameObject* g, const FireLook& look) {
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMax::Between(look.lifetime.x, look.lifetime.y);
    ps->main.startSpeed = MinMax::Between(look.speed.x, look.speed.y);
    ps->main.startSize = MinMax::Between(look.size.x, look.size.y);
    ps->main.startColor = MinMaxColor(look.cool);
    ps->main.startColor.colorMax = look.hot;
    ps->main.startColor.range = true;
    ps->main.simulationSpace = look.space;
    ps->main.maxParticles = look.maxParticles;
    // Rate times lifetime must fit under maxParticles: the default 24 a second for at most 0.9 s
    // keeps about 22 alive, below the cap of 40.
    ps->emission.rateOverTime = look.rate;
    ps->shape.angle = look.angle;
    ps->shape.radius = look.radius;
    ps->shape.rotation = look.rotation;
    ps->lights.enabled = true;
    ps->lights.ratio = look.lightRatio;
    ps->lights.maxLights = look.maxLights;
    ps->lights.range = look.lightRange;
    ps->lights.color = look.lightColor;
    if (look.additive) g->AddComponent<ParticleSystemRenderer>()->additive = true;
    if (look.flicker > 0) {
        auto* flicker = g->AddComponent<game::ParticleSystemListFlicker>();
        flicker->particle = ps;
        flicker->factor = look.flicker;
    }
    return ps;
}

} // namespace content::effects
