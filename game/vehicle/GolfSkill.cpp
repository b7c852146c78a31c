/*
 * Hands chanceBuffer to the run once, if its hook is set.
 */
#include "game/vehicle/GolfSkill.h"

#include "game/vehicle/VehicleRunLink.h"

namespace game {

void GolfSkill::Start() {
    if (VehicleRunLink::setSupplementDeployBuffer) VehicleRunLink::setSupplementDeployBuffer(chanceBuffer);
}

} // namespace game
