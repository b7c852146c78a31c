#pragma once
// The sliders of the world menu's Setting panel and the way into the HUD's edit mode.

#include "content/scenes/world/WorldPanels.h"

namespace content::scenes::world {

/// fills `rows` (700 x 440 canvas units) with the sound and display settings
void BuildSettingSliders(engine::ui::RectTransform* rows, WorldBuild& b);

} // namespace content::scenes::world
