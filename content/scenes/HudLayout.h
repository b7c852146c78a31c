#pragma once
// The edit mode of the HUD: handles over the arrangeable controls (the joystick, the
// skill button, the pause button) that the player drags to places of their own, with
// a left-handed preset and a reset. The same layer, without controls under it, lets
// the settings arrange the HUD of the game scene from the menu.

#include "game/front/HudLayoutEditor.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace content::scenes {

struct HudControl {
    /// the stored-preference key of its place
    const char* key;
    /// the localisation key of the handle's caption
    const char* caption;
    /// the control moved with the handle; null arranges the place alone (from the menu)
    engine::ui::RectTransform* target;
    /// where the game scene lays it out: anchor (= pivot), anchored position, size
    engine::Vector2 anchor, position, size;
};

/// the three controls of the game scene's HUD with their laid-out places
std::vector<HudControl> GameHudControls(engine::ui::RectTransform* joystick, engine::ui::RectTransform* skill,
                                        engine::ui::RectTransform* pause);

/// Builds the editor's layer as the last child of `root` (a full-screen rectangle); it is
/// closed until its Open() runs. `returnTo` is hidden while it is open.
game::HudLayoutEditor* BuildHudLayout(engine::Transform* root, const std::vector<HudControl>& controls,
                                      engine::GameObject* returnTo);

} // namespace content::scenes
