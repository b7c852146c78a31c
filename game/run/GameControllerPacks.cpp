// The run controller's pack spawners and what the packs read of the run.

#include "game/run/GameController.h"

#include "game/vehicle/Supplement.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/physics/Physics.h"

#include <cmath>

namespace game {

using namespace engine;

namespace {
// Living, dead and clinging zombies stand on the road but are no ground: a pack laid on
// one would hang in the air once the body has moved on.
constexpr int kNotGround = (1 << 8) | (1 << 9) | (1 << 12);
} // namespace

void GameController::LinkPacks() {
    VehicleRunLink::setSupplementDeployBuffer = [](float b) { supplementDeployBuffer = b; };
    VehicleRunLink::supplementBar = [](int type) -> Bar* {
        if (!ui) return nullptr;
        switch (static_cast<Supplement::Type>(type)) {
            case Supplement::Type::Repair: return ui->healthBar.get();
            case Supplement::Type::Fuel: return ui->fuelBar.get();
            case Supplement::Type::Ammo: return ui->ammoBar.get();
            default: return nullptr;
        }
    };
    VehicleRunLink::supplementNumber = [](int type) -> const ui::FloatingNumberTemplate* {
        switch (static_cast<Supplement::Type>(type)) {
            case Supplement::Type::Repair: return repairNumber.get();
            case Supplement::Type::Fuel: return fuelNumber.get();
            case Supplement::Type::Ammo: return ammoNumber.get();
            case Supplement::Type::Loot: return lootNumber.get();
        }
        return nullptr;
    };
    VehicleRunLink::hudLayer = []() -> ui::RectTransform* { return ui ? ui->contoller.get() : nullptr; };
    VehicleRunLink::lootPackReward = [] { return gameProfile ? gameProfile->lootPackReward : 0; };
    VehicleRunLink::supplementTaken = [](int type, int loot) {
        if (type == static_cast<int>(Supplement::Type::Loot)) {
            lootG += loot;
            lootCount += 1;
        }
        if (Instance && type >= 0 && type < Supplement::kTypes) Instance->packsCollected[type] += 1;
    };
}

bool GameController::ProbeGround(float x, float z, RaycastHit& hit) const {
    return Physics::Raycast({x, 10, z}, -transform()->up(), hit, 20, ~kNotGround);
}

void GameController::SpawnPacks() {
    if (!profile_) return;
    const GameProfile& p = *profile_;
    SpawnPack(repairPack, p.repairPackDistance, repirPackTotal, static_cast<int>(Supplement::Type::Repair));
    SpawnPack(fuelPack, p.fuelPackDistance, fuelPackTotal, static_cast<int>(Supplement::Type::Fuel));
    SpawnPack(ammoPack, p.ammoPackDistance, ammoPackTotal, static_cast<int>(Supplement::Type::Ammo));
    const int before = lootPackTotal;
    SpawnPack(lootPack, p.lootPackDistance, lootPackTotal, static_cast<int>(Supplement::Type::Loot));
    lootTotal += lootPackTotal - before;
}

void GameController::SpawnPack(const TemplateRef& templ, int distance, int& counter, int kind) {
    Vehicle* vehicle = playerVehicle.get();
    // the stage check refuses distances of 0 or below; a run never lays a pack every step
    if (!vehicle || distance <= 0) return;
    const float vehicleZ = vehicle->transform()->position().z;
    const float every = static_cast<float>(distance) / (1 + std::max(0.0f, supplementDeployBuffer));
    // behind the start the quotient is negative and nothing is due
    if (static_cast<float>(counter) >= std::trunc(vehicleZ / every)) return;
    const float x = Random::Range(-8.0f, 8.0f);
    const float z = vehicleZ + visibility;
    RaycastHit hit;
    if (ProbeGround(x, z, hit)) {
        if (GameObject* pack = templ.Get()) {
            Instantiate(pack, {x, hit.point.y, z}, Quaternion::identity());
            packsPlaced[kind] += 1;
        }
    }
    // a missed probe loses this pack for good: the next one is due a distance later
    counter += 1;
}

} // namespace game
