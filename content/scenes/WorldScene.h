#pragma once
// The "World" scene: the world menu between stages.

namespace content::scenes {

/// registers the "World" scene
void RegisterWorld();
/// registers the "Garage" scene, reached from the world menu's Vehicle mode
void RegisterGarage();
/// registers the "QuickStart" scene, reached from the world menu's Campaign mode
void RegisterQuickStart();

} // namespace content::scenes
