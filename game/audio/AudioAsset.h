#pragma once
// Sound assets: an asset (its name is the first part of a locator, "ui" in
// "ui/click") holds named groups of alternative clips ("click"), and each group
// picks one clip per play call.

#include "engine/audio/AudioClip.h"

#include <string>
#include <vector>

namespace Tavrin {

/// A named group of alternative clips. Every selector stores the index it chose in
/// `index`; on an empty group they return null and change nothing.
struct AudioAssetGroup {
    /// the second locator component
    std::string name;
    /// volume factor applied to every clip of the group when it starts
    float multiplier = 1;
    std::vector<engine::AudioClipPtr> clipList;
    /// the clip selected last; Diff, Next and Prev start from it
    int index = 0;

    /// a uniformly random clip
    engine::AudioClipPtr Any();
    /// a random clip other than the one selected last (the same one when there is one clip)
    engine::AudioClipPtr Diff();
    /// clip i; out of range: a warning in the log, null, and `index` unchanged
    engine::AudioClipPtr At(int i);
    engine::AudioClipPtr First();
    engine::AudioClipPtr Last();
    /// the clip after the last selected one, wrapping to the first
    engine::AudioClipPtr Next();
    /// the clip before the last selected one, wrapping to the last
    engine::AudioClipPtr Prev();
    int Size() const { return static_cast<int>(clipList.size()); }

private:
    engine::AudioClipPtr Select(int i);
};

/// A sound asset played through the audio box's pools.
struct AudioAsset {
    /// the first locator component
    std::string name;
    /// searched in order
    std::vector<AudioAssetGroup> groupList;

    /// plays name + "/" + groupName through the audio box
    void Play(const std::string& groupName) const;
};

} // namespace Tavrin
