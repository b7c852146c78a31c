#include "game/vehicle/Skill.h"

#include "game/vehicle/Vehicle.h"

#include <algorithm>

namespace game {

void Skill::Recharge(float cooldown) {
    // a zero cooldown means "ready at once" rather than a division by zero
    const float step = cooldown > 0 ? engine::Time::deltaTime / cooldown : 1.0f;
    Vehicle::skillReady = std::clamp(Vehicle::skillReady + step, 0.0f, 1.0f);
}

} // namespace game
