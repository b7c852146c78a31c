#pragma once
// The game's content: scenes and templates, registered with the runtime.

#include <string>
#include <vector>

namespace content {

/// Registers every scene builder and template. Safe to call more than once.
void RegisterAll();
/// the scene a plain start opens: the entry scene
std::string DefaultScene();

/// The clip cache's key of every clip the content may make, those made only when first
/// needed (the boss's rotor) included; nothing is rendered.
std::vector<std::string> ClipCacheKeys();
/// Removes the clip cache's entries that no clip of the content names any more (once
/// unused for a while); returns how many files went. Nothing while the cache is off.
int PruneClipCache();

} // namespace content
