// The run controller's spawners: zombies at the sight distance ahead, and the boss once
// the vehicle has come far enough. Both run only while the run is going.

#include "game/enemies/Zombie.h"
#include "game/run/GameController.h"

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace game {

using namespace engine;

void GameController::SpawnZombies() {
    if (!profile_ || !playerVehicle) return;
    const GameProfile& p = *profile_;
    const float vehicleZ = playerVehicle->transform()->position().z;
    // the distance driven times today's density: when the curve rises the count catches up
    // one a step, when it falls spawning waits for the distance
    const double density = static_cast<double>(p.zombieOnRoad.Evaluate(progress)) * zombieNumberMultiplier;
    const int target = static_cast<int>(static_cast<double>(vehicleZ) * density);
    if (zombieTotal >= target) return;

    const float x = Random::Range(-10.0f, 10.0f);
    const float z = vehicleZ + visibility;
    if (z > static_cast<float>(p.length)) return; // nothing beyond the finish line
    RaycastHit ground;
    // a miss or a rooftop counts nothing: the next step tries another spot
    if (!ProbeGround(x, z, ground) || ground.point.y > 3) return;
    if (!lastRoadModule || lastRoadModule->transform()->position().z <= safeDistance) return;

    Zombie* templ = p.zombie.Get<Zombie>();
    if (!templ) return;
    Zombie* zombie = Instantiate(templ, Vector3{x, ground.point.y, z}, Quaternion::identity());
    if (!zombie) return;
    zombie->jumpChance = p.jump;
    zombie->vomitChance = p.vomit;
    zombie->bombChance = p.bomb;
    zombieTotal += 1;
}

void GameController::DeployBossIfDue() {
    if (!profile_ || bossDeployed || !profile_->boss) return;
    if (reachedDistance < static_cast<float>(profile_->bossDeployDistance)) return;
    // the boss finds the player itself; a template that does not resolve is logged once
    // by the lookup and not asked for again
    if (GameObject* boss = profile_->boss.Get()) Instantiate(boss, Vector3{0, 100, 0}, Quaternion::identity());
    bossDeployed = true;
}

} // namespace game
