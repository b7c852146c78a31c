/*
 * Builds two pieces that several panels of the world menu share: the title at the top, and the
 * button in the lower left corner that returns to the main panel.
 */
#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

Button* BackButton(RectTransform* panel, WorldBuild& b) {
    Button* back = MenuButton("BackButton", panel->transform(), {0, 0}, {24, 24}, {180, 56}, "World/Back");
    back->onClick.AddBinding(b.world, "ModeMain");
    // Lets the back key press it as well.
    back->backButton = true;
    return back;
}

Text* PanelTitle(RectTransform* panel, const std::string& key) {
    return Label(Box("Title", panel->transform(), {0.5f, 1}, {0, -22}, {640, 56}), key, 40, TextAnchor::MiddleCenter,
                 palette::kAccent);
}

} // namespace content::scenes::world
