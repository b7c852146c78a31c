#pragma once
// The game scene's pieces for the end of a run and the reset: translated texts on
// the end panels, the badges' requirement sentences and the safe-ground scanner.

#include "game/run/SafeGroundScaner.h"

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace content::scenes {

/// keeps the Text on `g` (or, when `g` is a button, on its "Label" child) showing `key`
void Localize(engine::GameObject* g, const std::string& key);

/// Adds the requirement sentence to a badge card: a "Requirement" text showing `key`
/// with a "Percent" token the run fills with the stage's requirement. It fills the card
/// from `top` (canvas units below the card's top edge) down to a small margin.
void AddRequirement(engine::GameObject* badge, const std::string& key, float top);

/// The hidden hint on a button: a soft glow frame hugging its edge, drawn under its label,
/// for the run to expand and fade. Its picture is made for the button's size.
engine::ui::Image* AddButtonHint(engine::ui::RectTransform* button, engine::Color color);

/// A hidden line on an end panel's card for a challenge lap's totals: a text showing `key`
/// with the tokens "Lap", "Distance" and "Kills" that the run fills.
engine::ui::Text* AddChallengeSummary(engine::Transform* card, const std::string& key, engine::Vector2 anchor,
                                      engine::Vector2 pos, engine::Vector2 size);

/// the scanner of the reset, high above the road so that its boxes fall onto it
game::SafeGroundScaner* BuildSafeGroundScaner();

} // namespace content::scenes
