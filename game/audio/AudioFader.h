#pragma once
// AudioFader: raises or lowers the volume of one audio source at a time, one fade
// per source, at a constant rate of one full unit (silence to full) per `duration`
// seconds of scaled time. A fade never stops its source: a looping sound faded to 0
// keeps playing silently until someone stops it.
//
// Lives on the audio box's object; the fade routines run on it and end with it.

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Tavrin {

class AudioFader : public engine::Behaviour {
public:
    /// one running fade
    struct Fade {
        engine::Ref<engine::AudioSource> audioSource;
        /// the source's volume when the fade was registered
        float volume = 0;
        /// the delay the caller passed; recorded only, a fade always starts at once
        float delay = 0;
        /// seconds
        float duration = 0;
        engine::CoroutineHandle routine;
    };

    /// the live fader, or null
    static AudioFader* Instance() { return instance_.get(); }
    /// the running fade of each source, by the source's instance id
    static inline std::unordered_map<uint64_t, Fade> fadeDict;
    /// kept with the fader's data; nothing reads or writes it
    std::vector<Fade> fadeList;

    /// duration <= 0: starts the source playing, nothing else. Otherwise sets its volume
    /// to 0 and raises it to 1 over `duration` seconds.
    static void FadeIn(engine::AudioSource* audioSource, float duration, float delay = 0);
    /// duration <= 0: stops the source at once. Otherwise lowers its volume to 0 over
    /// `duration` seconds, leaving it playing.
    static void FadeOut(engine::AudioSource* audioSource, float duration, float delay = 0);
    /// Cancels the source's fade; its volume stays where the fade left it.
    static void StopFade(engine::AudioSource* audioSource);
    /// The fade routine; toVolume is 0 or 1. Its first step runs inside the call that
    /// starts it.
    engine::Coroutine FadeTo(engine::AudioSource* audioSource, float toVolume, float duration);

    void Awake() override;
    void OnDestroy() override;

private:
    static void Begin(engine::AudioSource* audioSource, float toVolume, float duration, float delay);
    static inline engine::Ref<AudioFader> instance_;
};

} // namespace Tavrin
