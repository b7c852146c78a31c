#pragma once
// The panels of the world menu, one builder each, each in a file of its own. The scene
// (WorldScene.cpp) makes every panel as an empty full-screen rectangle named like its
// mode, with a canvas group, under the canvas's "Modes"; a builder fills it and wires
// what it makes into the controller.

#include "game/front/SceneLoader.h"
#include "game/world/WorldController.h"

#include "engine/core/Engine.h"
#include "engine/ui/UI.h"

namespace content::scenes::world {

/// what every panel builder may use
struct WorldBuild {
    game::WorldController* world = nullptr;
    /// the scene's loader, for buttons that leave the scene
    game::SceneLoader* loader = nullptr;
    /// the canvas root, for things that sit above every panel
    engine::Transform* canvas = nullptr;
    /// the 3D scene's root for the panel's own backdrop, if it has one
    engine::Transform* stage = nullptr;
};

/// "Main": the menu buttons under "Buttons" (Campaign, Vehicle, Challenge, Setting, Quit)
void BuildMainPanel(engine::ui::RectTransform* panel, WorldBuild& b);
/// "Campaign": the stage map, one page per map under "Maps", the page arrows
void BuildCampaignPanel(engine::ui::RectTransform* panel, WorldBuild& b);
/// "Vehicle": the showroom
void BuildVehiclePanel(engine::ui::RectTransform* panel, WorldBuild& b);
/// "Challenge": the challenge buttons and the leaderboard
void BuildChallengePanel(engine::ui::RectTransform* panel, WorldBuild& b);
/// the leaderboard inside the Challenge panel: vehicle arrows, sort tabs, the list, the own
/// best row, the confirmation before a new challenge replaces a running one
void BuildLeaderboard(engine::ui::RectTransform* panel, WorldBuild& b);
/// "Setting": the player name, the language, the version, the sliders
void BuildSettingPanel(engine::ui::RectTransform* panel, WorldBuild& b);

/// a "Back" button at the panel's lower left that returns to the Main mode
engine::ui::Button* BackButton(engine::ui::RectTransform* panel, WorldBuild& b);
/// the panel's title at its top centre
engine::ui::Text* PanelTitle(engine::ui::RectTransform* panel, const std::string& key);

} // namespace content::scenes::world
