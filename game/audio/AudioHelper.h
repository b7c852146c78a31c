#pragma once
// AudioHelper: a data asset of named clips that scene buttons play once, on one
// shared 2D source made on demand (it does not survive a scene change, so each scene
// that plays through the helper gets its own).

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Tavrin {

class AudioHelper {
public:
    struct Item {
        std::string name;
        engine::AudioClipPtr audioClip;
    };

    explicit AudioHelper(std::vector<Item> items = {});

    std::vector<Item> audioItems;
    /// filled from audioItems on first use; a repeated name keeps its first clip
    std::unordered_map<std::string, engine::AudioClipPtr> audioDictionary;
    /// the shared source, or null until a play call makes one
    static inline engine::Ref<engine::AudioSource> audioSource;

    /// plays the clip of that name once; a name not in the helper plays nothing
    void Play(const std::string& name);
    /// makes the shared source and fills the dictionary when needed
    void TryInit();
};

} // namespace Tavrin
