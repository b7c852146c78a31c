#pragma once
// AudioListener: the ears of the scene, usually on the main camera's object. The
// listener enabled last is the one that hears; without one every sound is silent.

#include "engine/core/Component.h"

namespace engine {

class AudioListener final : public Behaviour {
public:
    /// master volume of everything heard, linear, >= 0 (default 1)
    static inline float volume = 1;
    /// pauses every source that does not set ignoreListenerPause
    static inline bool pause = false;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
