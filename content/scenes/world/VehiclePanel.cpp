// The Vehicle panel: the showroom's texts and rows over the vehicle on show.

#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

void BuildVehiclePanel(RectTransform* panel, WorldBuild& b) {
    PanelTitle(panel, "World/VehicleTitle");
    RectTransform* card = Box("Showroom", panel->transform(), {1, 0.5f}, {-32, -10}, {420, 500});
    Fill(card, palette::kPanel);
    b.world->vechielsScene.name =
        Label(Box("Name", card->transform(), {0.5f, 1}, {0, -16}, {380, 48}), "", 32, TextAnchor::MiddleCenter);
    b.world->vechielsScene.skillInfo = Label(Box("SkillInfo", card->transform(), {0.5f, 1}, {0, -70}, {380, 80}), "",
                                             18, TextAnchor::UpperCenter, palette::kDim, false);
    b.world->vechielsScene.attributeList = Box("AttributeList", card->transform(), {0.5f, 0}, {0, 16}, {380, 320});
    BackButton(panel, b);
}

} // namespace content::scenes::world
