#pragma once
// The game's content: scenes and templates, registered with the runtime.

#include <string>

namespace content {

/// Registers every scene builder and template. Safe to call more than once.
void RegisterAll();
/// the scene a plain start opens: the entry scene
std::string DefaultScene();

} // namespace content
