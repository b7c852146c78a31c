#pragma once
// The quick-start chooser: only the vehicles the player owns, one at a time, turning on
// the spot. Stepping through them makes the one in view the player's vehicle at once; a
// stage button of the scene hands its stage to the run controller, and the same press
// loads the game scene.

#include "game/run/GameProfile.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

#include <vector>

namespace game {

class CampaignController : public engine::Behaviour {
public:
    /// the owned vehicles, in the order of the player's vehicle list
    std::vector<engine::Ref<Vehicle>> vehicles;
    /// index in `vehicles` of the player's vehicle
    int selected = 0;
    /// the name of the vehicle in view, translated; optional
    engine::Ref<engine::ui::Text> vehicleName;

    void AddPlayerVehicles();
    void showPlayerVehicle();
    void NextPlayerVehicle();
    void PrevPlayerVehicle();
    void StartGame(const GameProfile* gameProfile);
    /// the mouse wheel over the scene: one vehicle per step
    void ScrollVehicles(engine::ui::PointerEventData* data);

    void Start() override;

    DEADLINE_METHODS(CampaignController, engine::Behaviour, DEADLINE_METHOD(CampaignController, NextPlayerVehicle),
                     DEADLINE_METHOD(CampaignController, PrevPlayerVehicle),
                     DEADLINE_METHOD(CampaignController, StartGame),
                     DEADLINE_METHOD(CampaignController, ScrollVehicles))

private:
    void Step(int by);
};

} // namespace game
