#pragma once
// Explosion effects that carry a blast: fire, smoke and a flash of light over an
// Explode that does the damage once, as the effect appears. The effect removes itself
// when its smoke has cleared.

#include "game/enemies/HazardTally.h"

#include "engine/core/Engine.h"

#include <string>

namespace content::effects {

struct BlastTuning {
    float radius = 5;
    float damage = 100;
    /// push on loose bodies
    float power = 4000;
    /// the fireball's size in metres
    float size = 2;
    bool damagePlayer = false;
    std::string soundGroup = "far_effect/explosion/diff";
    /// whose damage to the vehicle it counts as
    game::HazardTally::Source tally = game::HazardTally::Source::None;
};

/// the effect object itself (used by template builders)
engine::GameObject* BuildBlast(const BlastTuning& tuning);

/// Removes its object `seconds` after it first runs.
class TimedDestroy : public engine::Behaviour {
public:
    float seconds = 3;
    void Start() override { engine::Destroy(gameObject(), seconds); }
};

} // namespace content::effects
