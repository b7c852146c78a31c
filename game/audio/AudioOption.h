#pragma once
// AudioOption: the options of one play call of the audio box. Make a fresh one for
// each call; every field's default leaves the pool's source as it is.

#include "engine/core/Engine.h"

namespace Tavrin {

struct AudioOption {
    /// how a play call treats the other sounds of the same pool
    enum class Solo {
        /// play alongside everything
        Disable = 0,
        /// play only if no source of the pool is playing
        Try = 1,
        /// fade out every source of the pool (over fadeIn seconds), then play
        Force = 2,
    };

    /// world position of the sound; the zero vector means the sound has no position
    engine::Vector3 point{};
    /// the source is attached to this object, so that the sound follows it; null for none
    engine::Ref<engine::Transform> parent;
    /// seconds of fade-in; 0 none; -1 the length of the clip played. With Solo::Force
    /// also the fade-out time of the pool's other sources
    float fadeIn = 0;
    /// seconds of fade-out started at once; 0 none; -1 the length of the clip played
    float fadeOut = 0;
    Solo solo = Solo::Disable;
    /// starting volume of the source, 0..1; -1 means 1
    float volume = -1;
    /// pitch of the source; -1 keeps the pool's default
    float pitch = -1;
    /// play the clip in a loop (false leaves the source's own setting)
    bool loop = false;
};

} // namespace Tavrin
