#pragma once
// The vehicle templates, registered under "Vehicles/<name>".

namespace content {

void RegisterVehicles();
/// the skill pictures "skill/golf", "skill/rocket", "skill/tank", "skill/turbo" (windowed runs only)
void RegisterSkillIcons();

} // namespace content
