#pragma once
// The enemy templates, registered under "Enemies/<name>".

namespace content {

void RegisterEnemies();
/// the boss helicopter and its wreck's explosion (called by RegisterEnemies)
void RegisterBoss();
/// the collision matrix of the enemies' layers (living bones, clinging zombies)
void SetEnemyLayers();

} // namespace content
