#pragma once
// Rendered clips kept on disk between runs, one file per clip, named by a hash of a
// key that spells out everything that made the samples (for synthesised clips: the
// synthesiser's version and every number of the recipe). A file is trusted for
// nothing: it is used only when its key, format, length and checksum all match and
// every sample is a finite number in [-1, 1]; anything else reads as a miss, and the
// clip rendered anew replaces it.
//
// Off (no folder) until the program sets one: only the windowed game keeps a cache;
// headless runs and tests leave the user's cache alone.
//
// Pruning: the program names every key it may ever ask for (clips made on first use
// included) and the entries no key names are removed, once they have gone unused for
// a while: another version of the game sharing the folder may still use them, and a
// hit marks an entry as used.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::ClipCache {

/// the folder of the cache files; empty turns the cache off
void SetFolder(const std::string& folder);
std::string Folder();
/// $XDG_CACHE_HOME/deadline/clips, else ~/.cache/deadline/clips; empty when neither is known
std::string DefaultFolder();

/// the samples stored under `key`, when a sound file of exactly that format is there
std::optional<std::vector<float>> Load(const std::string& key, int channels, int frequency, int64_t frames);
/// stores the samples under `key` (written aside, then renamed into place); false when it cannot
bool Store(const std::string& key, int channels, int frequency, std::span<const float> interleaved);
/// the file a key is stored in (empty while the cache is off)
std::string PathOf(const std::string& key);

/// how long an entry that none of the program's keys names stays after it was last used
inline constexpr std::chrono::hours kUnusedGrace{24 * 7};

/// Removes the entries that none of `keys` names and that were last used `grace` ago or
/// longer, and the temporaries that writers which are gone left behind. Only files named
/// as the cache names them are looked at; anything else in the folder is left alone.
/// Returns how many files were removed (0 while the cache is off).
int Prune(std::span<const std::string> keys, std::chrono::seconds grace = kUnusedGrace);

} // namespace engine::ClipCache
