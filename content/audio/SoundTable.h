#pragma once
// The locator table: every sound asset and group the game plays, the recipe that
// renders each group's clips, and the pools that play the assets.
//
//   asset        pool        heard
//   ui           UI          2D, on through a pause
//   music        Music       2D
//   effect       Effect      3D, up to 120 m
//   far_effect   FarEffect   3D, up to 400 m

#include "engine/audio/synth/Synth.h"

#include <span>
#include <string_view>

namespace content::audio {

struct SoundRow {
    const char* asset;
    const char* group;
    /// alternatives: variants 0..clips-1 of the recipe
    int clips;
    /// the group's volume factor
    float multiplier;
    engine::synth::Recipe (*recipe)(int variant);
};

struct PoolRow {
    const char* name;
    /// the assets this pool plays
    std::span<const char* const> assets;
    int maxSpawn;
    /// the source template: 0 = 2D, 1 = 3D
    float spatialBlend;
    /// metres; full volume up to minDistance, silent from maxDistance
    float minDistance, maxDistance;
    /// 0 most important .. 256
    int priority;
    /// the mixer group the pool's sources play through
    const char* mixerGroup;
    bool ignoreListenerPause;
};

std::span<const SoundRow> SoundTable();
std::span<const PoolRow> PoolTable();
/// the row of asset/group, or null
const SoundRow* FindSound(std::string_view asset, std::string_view group);

} // namespace content::audio
