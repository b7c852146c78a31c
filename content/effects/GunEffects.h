#pragma once
// The looks of gunfire shared by every vehicle's guns: the bullet trail, the muzzle
// fire and the impact effects picked by the struck object's name (blood on bodies,
// sparks on metal, splinters on wood, dust on the road and everything else).

#include "game/vehicle/Gun.h"

#include "engine/core/Engine.h"

#include <vector>

namespace content::effects {

/// registers "Effects/BulletTrail", "Effects/Blood", "Effects/Sparks", "Effects/Splinters", "Effects/Dust"
void RegisterGunEffects();
/// the impact list of a gun, first match wins
std::vector<game::Gun::HitEffect> GunHitEffects();
/// a short burst of flame at the muzzle, stopped; the gun plays it for each shot
engine::ParticleSystem* BuildMuzzleFire(engine::Transform* muzzle);
/// the physics layers a player's shot can hit: scenery, living and dead bodies, never the vehicle
int PlayerShotMask();
/// what counts as a target under the aiming sign: the bones of living bodies
int PlayerTargetMask();

} // namespace content::effects
