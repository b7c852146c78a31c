#pragma once
// The game's one fire: flames rising (or jetting) from a small disc, warm particles from
// deep orange to yellow, a few lights, and a flicker where the fire burns for long. Each
// fire (a barrel, a burning bonnet, an exhaust, a muzzle) is this recipe with its own
// numbers.

#include "engine/core/Engine.h"
#include "engine/render/effects/ParticleSystem.h"

namespace content::effects {

/// a fire's numbers; the defaults are a small steady fire burning upward
struct FireLook {
    /// seconds, metres per second and metres, each drawn per particle between the two
    engine::Vector2 lifetime{0.5f, 0.9f};
    engine::Vector2 speed{1.2f, 2.2f};
    engine::Vector2 size{0.35f, 0.7f};
    /// the colour of each particle lies between these
    engine::Color cool{1, 0.45f, 0.1f};
    engine::Color hot{1, 0.85f, 0.3f};
    engine::ParticleSystemSimulationSpace space = engine::ParticleSystemSimulationSpace::World;
    int maxParticles = 40;
    /// particles a second
    float rate = 24;
    /// the cone the flames leave through: half angle in degrees, radius in metres, turn
    /// of the cone (its axis is +z; the default points it up)
    float angle = 8;
    float radius = 0.25f;
    engine::Vector3 rotation{-90, 0, 0};
    /// share of the particles that carry a light, at most this many, reaching this far
    float lightRatio = 0.08f;
    int maxLights = 2;
    float lightRange = 5;
    engine::Color lightColor{1, 0.55f, 0.2f};
    /// drawn added onto what lies behind
    bool additive = false;
    /// the lights' intensity flickers between 1 and this; 0 keeps them steady
    float flicker = 0;
};

/// puts the fire of `look` on `g` (which it lights); returns its particle system
engine::ParticleSystem* AddFire(engine::GameObject* g, const FireLook& look);

} // namespace content::effects
