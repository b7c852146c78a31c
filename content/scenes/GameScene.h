#pragma once
// The "Game" scene: one stage or challenge lap, its HUD, camera and end panels.

#include <string>

namespace content::scenes {

/// registers the "Game" scene
void RegisterGame();
/// the stage a "Game" scene started from the command line plays ("1.1" unless chosen)
inline std::string defaultStage = "1.1";

} // namespace content::scenes
