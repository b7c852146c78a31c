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

} // namespace engine::ClipCache
