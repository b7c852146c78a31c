#pragma once
// The "World" scene: the world menu between stages.

namespace content::scenes {

/// registers the "World" scene
void RegisterWorld();

} // namespace content::scenes
