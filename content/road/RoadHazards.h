#pragma once
// What the road throws at the driver besides zombies, laid with the pieces and dressed
// at random like the scenery: landmines on the asphalt, saplings at the forest's edge
// that a car knocks over, and supply crates and fuel barrels on the roadside. The first
// map's roads carry none of them: a piece laid below a hazard's road level is built
// without it (nothing is made and nothing drawn for it).

#include "engine/core/Engine.h"

namespace content::road::hazards {

/// kilograms of a sapling, and the pull (newtons) that tears it from the ground: a car
/// at speed snaps it, a zombie's body does not
inline constexpr float kSaplingMass = 120;
inline constexpr float kSaplingBreakForce = 25000;
/// chance that a crate knocked open holds an ammunition pack
inline constexpr float kCrateChance = 0.5f;

/// road level from which saplings and supplies are laid
inline constexpr int kFirstLevel = 2;

/// a landmine or nothing (two times in three) about `at`, from road level `fromLevel` up;
/// null below it
engine::GameObject* MineSlot(engine::Transform* piece, engine::Vector3 at, int fromLevel);
/// a breakable sapling about `height` tall at `at`; gone 3 s after it is knocked loose
engine::GameObject* Sapling(engine::Transform* piece, engine::Vector3 at, float height);
/// a supply crate (an ammunition pack inside, by chance), a fuel barrel that blows up
/// the zombies about it when knocked, or nothing
engine::GameObject* Supplies(engine::Transform* piece, engine::Vector3 at);

} // namespace content::road::hazards
