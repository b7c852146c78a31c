#pragma once
// The enemy templates, registered under "Enemies/<name>".

#include "engine/audio/synth/Synth.h"

#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace content {

void RegisterEnemies();
/// the boss helicopter and its wreck's explosion (called by RegisterEnemies)
void RegisterBoss();
/// the recipes of the boss's own clips (rotor loop, power-down), made when a boss is first built
std::vector<engine::synth::Recipe> BossSoundRecipes();
/// the blasts of bombs, mines and the boss's rockets, and "Hazards/Landmine" (called by RegisterEnemies)
void RegisterHazards();
/// a landmine built under `parent` (a road piece's slot); "Hazards/Landmine" is one on its own
engine::GameObject* BuildLandmine(engine::Transform* parent = nullptr);
/// the layer of mines and other hazards on the road: no crash damage, shots pass
inline constexpr int kHazardLayer = 11;
/// the collision matrix of the enemies' layers (living bones, clinging zombies)
void SetEnemyLayers();

} // namespace content
