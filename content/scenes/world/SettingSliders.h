#pragma once
// What the Setting panel adds to its rows: the quality band of the render scale and the
// way into the edit mode of the stage's on-screen controls.

#include "content/scenes/world/WorldPanels.h"

namespace content::scenes::world {

/// three chips in `place` (LOW, MEDIUM, HIGH) lit by the band `scale` is in
void QualityBands(engine::ui::Slider* scale, engine::ui::RectTransform* place);
/// a button filling `place` that opens the stage controls' edit mode over the menu
void ArrangeHudButton(engine::ui::RectTransform* place, WorldBuild& b);

} // namespace content::scenes::world
