#pragma once
// The vehicle templates, registered under "Vehicles/<name>".

#include "engine/audio/synth/Synth.h"

#include <vector>

namespace content {

void RegisterVehicles();
/// the recipes of the clips the vehicles play on their own sources (road noise), made
/// when a vehicle is first built
std::vector<engine::synth::Recipe> VehicleSoundRecipes();
/// the skill pictures "skill/golf", "skill/rocket", "skill/tank", "skill/turbo" (windowed runs only)
void RegisterSkillIcons();

} // namespace content
