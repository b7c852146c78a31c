#pragma once
// Makes sure the player record owns its first vehicle, and remembers the device's
// resolution at first start.

#include "engine/core/Engine.h"

#include <vector>

namespace game {

class MainController : public engine::Behaviour {
public:
    /// vehicle templates; kept for the layout, read by nobody
    std::vector<engine::Ref<engine::GameObject>> resourcesVehicles;

    /// A record without vehicles gets the one it names, at its starting levels, and is
    /// saved. False when the record had none and the template is missing (one log line).
    static bool EnsureFirstVehicle();

    /// ends the game after this frame; the record is already saved, the preferences are saved on the way out
    void Quit();

    void Start() override;

    DEADLINE_METHODS(MainController, engine::Behaviour, DEADLINE_METHOD(MainController, Quit))
};

} // namespace game
