#pragma once
// The aiming part of the run's HUD: the full-screen touch area (under the other
// controls), the aiming sign, the spreading crosshair and the three aiming settings.

#include "game/vehicle/ShootingControl.h"

#include "engine/core/Engine.h"

namespace content::scenes {

/// Builds the aiming HUD as the first child of `controls`. The settings sit in an unseen
/// group and read their stored values; the settings panel shows and saves them.
game::ShootingControl* BuildAimingHud(engine::Transform* controls);

} // namespace content::scenes
