#pragma once
// The pick-up packs that lie on the road: "Packs/Repair", "Packs/Fuel", "Packs/Ammo" and
// "Packs/Loot". Each is a crate of its own shape and colour with its icon on top, a
// glowing pillar that reads through the fog, a slow hover and a few sparks.

#include "engine/core/Engine.h"

namespace content::packs {

/// the template paths, in the order of the pack types
inline constexpr const char* kPaths[] = {"Packs/Repair", "Packs/Fuel", "Packs/Ammo", "Packs/Loot"};

void Register();

/// Spins and bobs its object gently (the pack's look, not its root, which flies).
class Hover : public engine::Behaviour {
public:
    /// degrees per second about the up axis
    float spin = 60;
    /// metres of the bob, and bobs per second
    float height = 0.15f;
    float rate = 0.8f;

    void Start() override;
    void Update() override;

private:
    engine::Vector3 rest_{};
    float phase_ = 0;
};

} // namespace content::packs
