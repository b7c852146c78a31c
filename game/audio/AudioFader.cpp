/*
 * Runs each fade as a coroutine on the live fader and records it in fadeDict by the source's
 * instance id. FadeIn and FadeOut go through Begin, which starts FadeTo and then registers it.
 * FadeTo first cancels the source's older fade, so that two routines never pull at one volume, and
 * drops its own entry when it ends.
 */
#include "game/audio/AudioFader.h"

#include <algorithm>

namespace Tavrin {

using namespace engine;

void AudioFader::Awake() {
    if (instance_ && instance_.get() != this) {
        Destroy(this);
        return;
    }
    instance_ = this;
}

void AudioFader::OnDestroy() {
    if (instance_.get() != this) return;
    // the routines end with this component; entries left behind would claim fades
    // that no longer run
    fadeDict.clear();
    instance_.reset();
}

void AudioFader::FadeIn(AudioSource* audioSource, float duration, float delay) {
    if (!audioSource) return;
    if (duration <= 0) {
        audioSource->Play();
        return;
    }
    audioSource->volume = 0;
    Begin(audioSource, 1, duration, delay);
}

void AudioFader::FadeOut(AudioSource* audioSource, float duration, float delay) {
    if (!audioSource) return;
    if (duration <= 0) {
        audioSource->Stop();
        return;
    }
    Begin(audioSource, 0, duration, delay);
}

void AudioFader::Begin(AudioSource* audioSource, float toVolume, float duration, float delay) {
    AudioFader* fader = Instance();
    if (!fader) {
        // nobody to run the routine: land where the fade would have ended
        Log::Warning("AudioFader - no fader in the scene, {} set without a fade", audioSource->gameObject()->name);
        audioSource->volume = toVolume;
        return;
    }
    CoroutineHandle routine = fader->StartCoroutine(fader->FadeTo(audioSource, toVolume, duration));
    // A routine that has already ended did its own erase, so registering it would leave an entry
    // behind.
    if (!routine.IsRunning()) return;
    // The first step has run by now: a FadeIn over 2 s with a deltaTime of 0.5 records a volume of
    // 0.25, not 0.
    fadeDict[audioSource->GetInstanceID()] = Fade{
        .audioSource = audioSource, .volume = audioSource->volume, .delay = delay, .duration = duration,
        .routine = routine};
}

void AudioFader::StopFade(AudioSource* audioSource) {
    if (!audioSource) return;
    auto it = fadeDict.find(audioSource->GetInstanceID());
    if (it == fadeDict.end()) return;
    if (Runtime::Exists()) Runtime::Get().StopCoroutine(it->second.routine.id);
    fadeDict.erase(it);
}

Coroutine AudioFader::FadeTo(AudioSource* audioSource, float toVolume, float duration) {
    Ref<AudioSource> source = audioSource;
    if (!source) co_return;
    // Taken now because the source may be destroyed during the fade, and its entry must still be
    // found at the end.
    const uint64_t key = audioSource->GetInstanceID();
    StopFade(audioSource);
    if (source->volume == toVolume) {
        fadeDict.erase(key);
        co_await NextFrame{};
    }
    if (source) {
        const float direction = toVolume > source->volume ? 1.0f : -1.0f;
        while (source && source->volume != toVolume) {
            // A 0.5 s frame of a 2 s fade moves the volume by 0.25, so 0.5 to 0 takes two steps.
            // The min and max below land exactly on the target, which the loop needs to end.
            const float step = Mathf::Clamp(Time::deltaTime / duration, 0.0f, 1.0f);
            const float next = source->volume + direction * step;
            source->volume = direction > 0 ? std::min(next, toVolume) : std::max(next, toVolume);
            co_await NextFrame{};
        }
    }
    fadeDict.erase(key);
}

} // namespace Tavrin
