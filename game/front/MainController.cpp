/*
 * Prepares the player record and the stored screen size when the scene starts. Both steps act only
 * when their data is absent, so running them at each start leaves existing values alone.
 */
#include "game/front/MainController.h"

#include "game/data/PlayerData.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/render/Screen.h"

namespace game {

using namespace engine;

bool MainController::EnsureFirstVehicle() {
    PlayerData& player = Data::Player();
    if (!player.vehicleList.empty()) return true;
    const std::string path = "Vehicles/" + player.vehicle;
    // Load is tried only for a known template; otherwise the null leads to the log line below.
    Vehicle* templ = Resources::IsTemplate(path) ? Resources::Load<Vehicle>(path) : nullptr;
    if (!templ) {
        Log::Error("No vehicle template \"{}\" for the player's first vehicle", path);
        return false;
    }
    PlayerData::VehicleData first;
    // The name comes from the template's object, not from the record's text.
    first.name = templ->gameObject()->name;
    first.attributeList = templ->nowAttributeList;
    player.vehicleList.push_back(std::move(first));
    player.Save();
    return true;
}

void MainController::Start() {
    EnsureFirstVehicle();
    // 0 stands for "never stored"; once a width is saved, later starts keep it.
    if (PlayerPrefs::GetInt("screenWidth", 0) == 0) {
        PlayerPrefs::SetInt("screenWidth", Screen::width());
        PlayerPrefs::SetInt("screenHeight", Screen::height());
    }
}

void MainController::Quit() {
    Log::Info("Quit from the menu");
    Application::Quit();
}

} // namespace game
