#pragma once
// AudioSource: plays clips at its object's position. Playback state (isPlaying, time)
// is kept by the audio engine from the clip's length and the pitch, identically with
// and without an output device.
//
// A source plays one main clip (Play, which restarts it) and any number of one-shots
// on top (PlayOneShot); Stop and Pause act on all of them. Disabling the component or
// its object stops it; enabling it plays `clip` again when playOnAwake is set.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

#include <vector>

namespace engine {

class AudioSource final : public Behaviour {
public:
    /// the main clip; changing it while it plays stops the main clip
    AudioClipPtr clip;
    /// 0..1
    float volume = 1;
    /// playback rate: 2 plays an octave up in half the time; 0 holds the sound where it is
    float pitch = 1;
    bool loop = false;
    /// 0 plays in 2D (no roll-off, no panning), 1 fully in 3D; between, the gains blend
    float spatialBlend = 0;
    /// metres; full volume up to here
    float minDistance = 1;
    /// metres; the 3D gain falls linearly from minDistance to 0 here
    float maxDistance = 500;
    /// the mixer group heard through; null for none (gain 1)
    AudioMixerGroupPtr outputAudioMixerGroup;
    /// play `clip` whenever the source becomes enabled
    bool playOnAwake = true;
    /// keeps playing, silently
    bool mute = false;
    /// keeps playing while AudioListener::pause is set (menu sounds of a paused game)
    bool ignoreListenerPause = false;
    /// 0 most important .. 256 least; decides who keeps an output voice when there
    /// are more sounds than voices
    int priority = 128;

    /// Plays `clip` from the start (nothing without a clip or on a disabled source).
    void Play();
    /// Stops the main clip and every one-shot; time goes back to 0.
    void Stop();
    /// Holds every sound of the source where it is; isPlaying reads false meanwhile.
    void Pause();
    void UnPause();
    /// Plays `oneShot` once on top of whatever plays, at volume x `volumeScale`.
    void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1);

    /// true while the main clip or a one-shot plays (and the source is not paused)
    bool isPlaying() const;
    /// seconds into the main clip; 0 when it does not play
    float time() const;
    /// Moves the main clip to `seconds` (clamped into the clip) while it plays or is paused.
    void SetTime(float seconds);
    /// playing, but without an output voice (silent, or more important sounds took them all)
    bool isVirtual() const;
    /// the gain of the main clip (else the first one-shot) at the last audio update, linear
    float audibleGain() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioEngine;
    struct Voice {
        uint64_t id;
        AudioClipPtr clip;
        double time = 0;      // seconds into the clip
        float volumeScale = 1;
        bool main = false;    // the main clip (loops with `loop`), else a one-shot
        bool fresh = true;    // started after the last update: no time has passed for it
        bool seek = false;    // its time was moved: an output voice restarts from there
        int slot = -1;        // backend voice, or -1
        float gain = 0;
    };
    Voice* MainVoice();
    const Voice* MainVoice() const;
    std::vector<Voice> voices_;
    bool paused_ = false;
    bool tracked_ = false; // on the engine's list of sources with sounds
};

} // namespace engine
