/*
 * Picks one clip from a group for each call and remembers its index, from which the relative
 * selectors start next time. The public selectors deal with an empty group before they reach
 * Select.
 */
#include "game/audio/AudioAsset.h"

#include "game/audio/AudioBox.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace game {

using engine::AudioClipPtr;

namespace {
// an index set from data may lie anywhere; wrap it into [0, count)
int Wrap(int i, int count) { return ((i % count) + count) % count; }
} // namespace

// Does no range check: the caller must pass an index inside a non-empty list.
AudioClipPtr AudioAssetGroup::Select(int i) {
    index = i;
    return clipList[static_cast<size_t>(i)];
}

AudioClipPtr AudioAssetGroup::Any() {
    if (clipList.empty()) return nullptr;
    return Select(engine::Random::Effects().Range(0, Size()));
}

AudioClipPtr AudioAssetGroup::Diff() {
    if (clipList.empty()) return nullptr;
    // The step is shorter than a full turn, so it cannot land on the same clip: from index 2 of 4,
    // a step of 3 gives 5, wrapped to 1.
    return Select(Wrap(index + engine::Random::Effects().Range(1, Size()), Size()));
}

AudioClipPtr AudioAssetGroup::At(int i) {
    if (clipList.empty()) return nullptr;
    // An explicit index is refused rather than wrapped, and index stays as it was.
    if (i < 0 || i > Size() - 1) {
        engine::Log::Warning("AudioAsset - Your index out of range, only {} in the {} clipList.", Size() - 1, name);
        return nullptr;
    }
    return Select(i);
}

AudioClipPtr AudioAssetGroup::First() {
    if (clipList.empty()) return nullptr;
    return Select(0);
}

AudioClipPtr AudioAssetGroup::Last() {
    if (clipList.empty()) return nullptr;
    return Select(Size() - 1);
}

AudioClipPtr AudioAssetGroup::Next() {
    if (clipList.empty()) return nullptr;
    return Select(Wrap(index + 1, Size()));
}

AudioClipPtr AudioAssetGroup::Prev() {
    if (clipList.empty()) return nullptr;
    return Select(index == 0 ? Size() - 1 : Wrap(index - 1, Size()));
}

void AudioAsset::Play(const std::string& groupName) const { AudioBox::Play(name + "/" + groupName); }

} // namespace game
