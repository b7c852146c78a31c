/*
 * Picks what may follow a road piece from its seed list, and removes the piece once it lies far
 * enough behind the vehicle.
 */
#include "game/run/RoadModule.h"

#include "game/run/GameController.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

namespace game {

using namespace engine;

std::vector<RoadModule*> RoadModule::Seeds() const {
    std::vector<RoadModule*> out;
    for (const TemplateRef& seed : nextRoadModuleSeed)
        if (RoadModule* m = seed.Get<RoadModule>()) out.push_back(m);
    return out;
}

RoadModule* RoadModule::DrawSeed() const {
    if (nextRoadModuleSeed.empty()) return nullptr;
    // The draw covers the whole list, unresolved entries included, so a list with some valid seeds
    // can still give null.
    const TemplateRef& seed = nextRoadModuleSeed[Random::Range(0, static_cast<int>(nextRoadModuleSeed.size()))];
    return seed.Get<RoadModule>();
}

void RoadModule::Awake() {
    // outside a run (a stage preview) the piece is plain scenery
    if (!GameController::playerVehicle) SetEnabled(false);
}

void RoadModule::Update() {
    VehicleController* c = Vehicle::controller.get();
    Rigidbody* body = c ? c->rigidbody() : nullptr;
    if (!body) return;
    // With the integer half, a 25 m piece centred at z 100 ends at 112 here.
    float farEnd = transform()->position().z + static_cast<float>(halfLength());
    if (body->position().z - farEnd > GameController::visibility + static_cast<float>(GameController::deadLineBuffer))
        Destroy(gameObject());
}

} // namespace game
