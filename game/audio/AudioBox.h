#pragma once
// AudioBox: the one sound player of the process. Every sound is played by naming it
// with a locator ("ui/click", "effect/zombie/diff", see AudioLocator.h); the box
// resolves it to a clip and plays it on a recycled source of the pool that holds the
// locator's asset.
//
// The first box created becomes Instance and survives scene changes, together with
// its child objects (put the pools and the fader under it). A box that a later scene
// brings destroys its own object. While no box exists every operation does nothing.

#include "game/audio/AudioAsset.h"
#include "game/audio/AudioOption.h"
#include "game/audio/AudioPool.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrin {

class AudioBox : public engine::Behaviour {
public:
    /// a pool and the assets it plays
    struct AssetPool {
        engine::Ref<AudioPool> audioPool;
        std::vector<std::shared_ptr<AudioAsset>> audioAssetList;
    };

    /// the live box, or null
    static AudioBox* Instance() { return instance_.get(); }
    /// searched in order when a locator is first resolved
    std::vector<AssetPool> assetPoolList;

    static void Play(const std::string& locator);
    /// The source that plays, or null: no clip for the locator, Solo::Try while the
    /// pool plays, a sleeping pool, or a positional sound out of the main camera's
    /// hearing range.
    static engine::AudioSource* Play(const std::string& locator, const AudioOption& option);
    /// Stops every source of the asset's pool that plays the clip the locator selects
    /// (give the selector that names it).
    static void Stop(const std::string& locator);
    /// Stops every source of the asset's pool at once and cancels their fades; only the
    /// asset name of the locator counts.
    static void StopPool(const std::string& locator);
    /// Fades every source of the asset's pool out over `fadeDuration` seconds (<= 0: at once).
    static void StopPool(const std::string& locator, float fadeDuration);
    /// AudioPool::CleanUp on every pool
    static void CleanUp();
    /// AudioPool::CleanUp on the asset's pool
    static void CleanUp(const std::string& locator);
    /// the clip the locator selects, not played (for callers' own sources)
    static engine::AudioClipPtr AudioClip(const std::string& locator);

    void Awake() override;
    void OnDestroy() override;

private:
    static AudioPool* PoolOf(const std::string& locator);
    static inline engine::Ref<AudioBox> instance_;
};

} // namespace Tavrin
