#pragma once
// AudioLocator: resolves a locator such as "effect/zombie/diff" (asset, group,
// selector; parts past the third are ignored) to a pool, an asset, a group and one
// clip of it.
//
//   selector   clip chosen from the group
//   (none)     Any: a random clip
//   "diff"     Diff: a random clip other than the last one
//   "first"    "last"   "next"   "prev"
//   n          At(n), a decimal integer, optionally signed
//   otherwise  no clip
//
// The search of pools and assets runs once per asset-and-group pair; its Result is
// cached, also when nothing was found, and every later lookup of the pair reuses
// (and overwrites) that same Result.

#include "game/audio/AudioBox.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tavrin {

class AudioLocator {
public:
    struct Result {
        std::string queryAssetName;
        /// unset when the locator has a single part
        std::optional<std::string> queryAssetGroupName;
        /// the selector of the latest lookup; unset when it had none
        std::optional<std::string> queryOperator;
        engine::Ref<AudioPool> audioPool;
        std::shared_ptr<AudioAsset> audioAsset;
        /// a group of the asset it was found in (kept alive through it)
        std::shared_ptr<AudioAssetGroup> audioAssetGroup;
        /// the clip the latest lookup selected, or null
        engine::AudioClipPtr audioClip;
    };

    static constexpr char separator = '/';
    /// by asset name + "/" + group name; filled on first use of a pair
    static inline std::unordered_map<std::string, std::unique_ptr<Result>> resultCache;

    /// The cached result of the locator's pair, with the clip of its selector. Never null.
    static Result* Parse(std::string_view locator, const std::vector<AudioBox::AssetPool>& assetPoolList);
};

} // namespace Tavrin
