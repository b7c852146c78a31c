#pragma once
// The game scene's pieces for the end of a run and the reset: translated texts on
// the end panels, the badges' requirement sentences and the safe-ground scanner.

#include "game/run/SafeGroundScaner.h"

#include "engine/core/Engine.h"

#include <string>

namespace content::scenes {

/// keeps the Text on `g` (or, when `g` is a button, on its "Label" child) showing `key`
void Localize(engine::GameObject* g, const std::string& key);

/// Adds the requirement sentence under a badge: a "Requirement" text showing `key`
/// with a "Percent" token the run fills with the stage's requirement.
void AddRequirement(engine::GameObject* badge, const std::string& key);

/// the scanner of the reset, high above the road so that its boxes fall onto it
game::SafeGroundScaner* BuildSafeGroundScaner();

} // namespace content::scenes
