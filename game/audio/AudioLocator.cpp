/*
 * Splits a locator at its separators, finds pool, asset and group once per asset-and-group pair,
 * and picks a clip anew on each call. Parse builds the cache key, runs Search on a miss and then
 * lets SelectClip apply the selector to the cached group. The key leaves the pool list out, so
 * assets added after a pair's first lookup are not seen for that pair.
 */
#include "game/audio/AudioLocator.h"

#include <charconv>

namespace Tavrin {

namespace {

// "n", "+n" or "-n" in decimal and nothing else
std::optional<int> ParseIndex(std::string_view text) {
    // from_chars takes no plus sign, so it is cut off here, and the inner check keeps "+-3" from
    // passing as -3. Empty, overflowing or trailing text ("3x") fails below.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

engine::AudioClipPtr SelectClip(AudioAssetGroup& group, const std::optional<std::string>& selector) {
    if (!selector) return group.Any();
    const std::string& s = *selector;
    if (s == "diff") return group.Diff();
    if (s == "first") return group.First();
    if (s == "last") return group.Last();
    if (s == "next") return group.Next();
    if (s == "prev") return group.Prev();
    if (auto n = ParseIndex(s)) return group.At(*n);
    return nullptr;
}

void Search(AudioLocator::Result& result, const std::vector<AudioBox::AssetPool>& assetPoolList) {
    for (const auto& entry : assetPoolList) {
        for (const auto& asset : entry.audioAssetList) {
            if (!asset || asset->name != result.queryAssetName) continue;
            // asset names should be unique; a later pool holding the same name wins
            result.audioPool = entry.audioPool;
            result.audioAsset = asset;
            if (result.queryAssetGroupName)
                for (auto& group : asset->groupList)
                    if (group.name == *result.queryAssetGroupName) {
                        // Shares ownership with the asset but points at the element inside
                        // groupList, so that element must not move while the result is cached.
                        result.audioAssetGroup = std::shared_ptr<AudioAssetGroup>(asset, &group);
                        break;
                    }
            break;
        }
    }
}

} // namespace

AudioLocator::Result* AudioLocator::Parse(std::string_view locator,
                                          const std::vector<AudioBox::AssetPool>& assetPoolList) {
    std::string_view parts[3];
    int count = 0;
    for (size_t from = 0; count < 3;) {
        size_t at = locator.find(separator, from);
        parts[count++] = locator.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        if (at == std::string_view::npos) break;
        from = at + 1;
    }

    std::string key(parts[0]);
    key += separator;
    if (count > 1) key += parts[1];

    auto it = resultCache.find(key);
    if (it == resultCache.end()) {
        auto result = std::make_unique<Result>();
        result->queryAssetName = std::string(parts[0]);
        if (count > 1) result->queryAssetGroupName = std::string(parts[1]);
        Search(*result, assetPoolList);
        it = resultCache.emplace(key, std::move(result)).first;
    }

    Result& result = *it->second;
    // "effect/zombie/" has an empty third part, which counts as a selector and selects no clip;
    // "effect/zombie" has none and gets Any.
    result.queryOperator = count > 2 ? std::optional<std::string>(std::string(parts[2])) : std::nullopt;
    result.audioClip = nullptr;
    // A one-part locator never has a group, so it can yield a pool and an asset but no clip.
    if (result.audioAssetGroup) result.audioClip = SelectClip(*result.audioAssetGroup, result.queryOperator);
    return &result;
}

} // namespace Tavrin
