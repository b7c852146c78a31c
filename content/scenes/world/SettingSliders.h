#pragma once
// The sliders of the world menu's Setting panel and the way into the HUD's edit mode.

#include "content/scenes/world/WorldPanels.h"

namespace content::scenes::world {

/// fills `area` (980 x 330 canvas units) with columns of sound, display and aiming settings
void BuildSettingSliders(engine::ui::RectTransform* area, WorldBuild& b);

} // namespace content::scenes::world
