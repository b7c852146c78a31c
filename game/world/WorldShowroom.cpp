// The showroom: every vehicle of the roster stands on the same spot, one at a time.

#include "game/world/WorldController.h"

#include "engine/physics/Physics.h"
#include "engine/ui/Localization.h"

namespace game {

using namespace engine;

void WorldController::InitVehicles() {
    vehicles.clear();
    vehicleIndex = -1;
    Transform* spot = showroomSpot.get();
    if (!spot) return;
    for (Vehicle* templ : Resources::LoadAll<Vehicle>("Vehicles")) {
        const std::string name = templ->gameObject()->name;
        GameObject* g = Instantiate(templ->gameObject(), spot->position(), spot->rotation(), spot);
        // stands still on show until a stage start sends it off
        if (auto* c = g->GetComponentInChildren<VehicleController>())
            if (Rigidbody* rb = c->rigidbody()) rb->SetIsKinematic(true);
        g->name = name;
        g->SetActive(false);
        vehicles.emplace_back(g->GetComponent<Vehicle>());
    }
    SelectVehicle(Data::Player().vehicle, false);
}

void WorldController::SelectVehicle(const std::string& name, bool sound) {
    int found = -1;
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (vehicles[i] && vehicles[i]->gameObject()->name == name) found = static_cast<int>(i);
    if (found < 0) return;
    vehicleIndex = found;
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (vehicles[i]) vehicles[i]->gameObject()->SetActive(static_cast<int>(i) == found);
    if (Text* label = vechielsScene.name.get()) {
        auto shown = ui::Localization::Get().Get("VehicleName" + name);
        label->text = shown ? *shown : name;
    }
    vehicleData = nullptr;
    for (PlayerData::VehicleData& v : Data::Player().vehicleList)
        if (v.name == name) vehicleData = &v;
    if (sound)
        if (auto* c = vehicles[static_cast<size_t>(found)]->GetComponentInChildren<VehicleController>()) c->throttleInput = 1;
}

const Vehicle* WorldController::FirstShowroomVehicle() const {
    for (const auto& v : vehicles)
        if (v) return v.get();
    auto roster = Resources::LoadAll<Vehicle>("Vehicles");
    return roster.empty() ? nullptr : roster.front();
}

} // namespace game
