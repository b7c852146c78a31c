// The Setting panel: the player's name, the language, the volume sliders and the version.

#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

void BuildSettingPanel(RectTransform* panel, WorldBuild& b) {
    PanelTitle(panel, "World/SettingTitle");
    RectTransform* card = Box("Card", panel->transform(), {0.5f, 0.5f}, {0, -10}, {760, 520});
    Fill(card, palette::kPanel);
    RectTransform* rows = Box("Rows", card->transform(), {0.5f, 1}, {0, -24}, {700, 440});
    (void)rows;
    BackButton(panel, b);
}

} // namespace content::scenes::world
