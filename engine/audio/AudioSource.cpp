/*
 * Edits the source's list of sounds and leaves time, gains and output to the audio engine. Play
 * and PlayOneShot append a voice and register the source; Stop, Pause and SetTime only change
 * local state, which the engine's next update carries to the backend. Queries read that same
 * state, so isPlaying reacts at once while gains date from the last update.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSource::Voice* AudioSource::MainVoice() {
    for (auto& v : voices_)
        if (v.main) return &v;
    return nullptr;
}

const AudioSource::Voice* AudioSource::MainVoice() const {
    for (auto& v : voices_)
        if (v.main) return &v;
    return nullptr;
}

void AudioSource::Play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source (\"{}\")", gameObject()->name);
        return;
    }
    // One-shots keep playing. The replacement gets a new id, so the engine frees the old sound's
    // output voice.
    std::erase_if(voices_, [](const Voice& v) { return v.main; });
    paused_ = false;
    AudioEngine& engine = AudioEngine::Get();
    voices_.push_back({.id = engine.NextVoiceId(), .clip = clip, .main = true});
    engine.Track(this);
}

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source (\"{}\")", gameObject()->name);
        return;
    }
    AudioEngine& engine = AudioEngine::Get();
    // The scale is fixed per shot and may exceed 1; negative or non-finite values give silence.
    voices_.push_back({.id = engine.NextVoiceId(),
                       .clip = std::move(oneShot),
                       .volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f});
    engine.Track(this);
}

// No backend call is needed: the next update finds no sound for the output voice and stops it.
void AudioSource::Stop() {
    voices_.clear();
    paused_ = false;
}

void AudioSource::Pause() { paused_ = true; }

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // no time passes for them until the output has picked them up again
    for (auto& v : voices_) v.seek = v.fresh = true;
}

bool AudioSource::isPlaying() const { return !paused_ && !voices_.empty(); }

float AudioSource::time() const {
    const Voice* v = MainVoice();
    return v ? static_cast<float>(v->time) : 0.0f;
}

// On a 2 s clip, 5 lands at 1.999999 and -1 at 0. Without a main sound, or with a non-finite time,
// nothing changes.
void AudioSource::SetTime(float seconds) {
    Voice* v = MainVoice();
    if (!v || !std::isfinite(seconds)) return;
    double length = v->clip->length();
    // a hair inside the end, so that the clip still plays its last sample
    v->time = std::clamp(static_cast<double>(seconds), 0.0, std::max(0.0, length - 1e-6));
    v->seek = v->fresh = true;
}

bool AudioSource::isVirtual() const {
    if (!isPlaying()) return false;
    // One sound with an output voice is enough to make the source count as real.
    return std::none_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.slot >= 0; });
}

float AudioSource::audibleGain() const {
    if (const Voice* v = MainVoice()) return v->gain;
    return voices_.empty() ? 0.0f : voices_.front().gain;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace engine
