#pragma once
// Particles as camera-facing billboards and line renderers as ribbons, drawn in the
// world after the transparent geometry, and particle lights as point lights.

#include "engine/core/Engine.h"
#include "engine/render/Texture2D.h"

#include <memory>

namespace engine {

/// How the particles of the ParticleSystem on the same object look. Optional: without
/// it they are soft round puffs, blended by their alpha.
class ParticleSystemRenderer : public Component {
public:
    /// null: a soft round puff
    std::shared_ptr<Texture2D> texture;
    /// adds light instead of covering (fire, sparks, muzzle flashes)
    bool additive = false;
    /// multiplies every particle's size
    float sizeScale = 1;
};

/// How the ribbon of the LineRenderer on the same object blends. Optional: alpha by default.
class LineRendererStyle : public Component {
public:
    bool additive = false;
};

class EffectsPass {
public:
    /// draws the live runtime's particles and lines from now on (once per runtime)
    static void Install();
    /// the soft round puff particles get by default
    static const std::shared_ptr<Texture2D>& Puff();
};

} // namespace engine
