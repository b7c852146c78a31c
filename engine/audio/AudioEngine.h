#pragma once
// The audio engine of a runtime: the output backend and the voices of every playing
// source. Once per frame (hook PostLateUpdate, after LateUpdate moved the objects) it
//   1. advances each playing sound by the frame's unscaled time x its pitch: sounds
//      are not slowed by Time::timeScale, so menu music plays on while the game is
//      paused at scale 0 (a game pauses a source itself, or sets AudioListener::pause);
//   2. ends sounds that ran past their clip (non-looping), wraps looping ones;
//   3. computes each sound's gain: volume x mixer group gains x listener volume x the
//      3D roll-off (linear from minDistance to 0 at maxDistance), blended with the 2D
//      gain by spatialBlend;
//   4. hands the backend's fixed set of voices to the most important sounds (priority,
//      then gain); the rest keep time silently and take a voice up where they are
//      when one frees.
// Playback state lives here, never in the backend, so a headless run sees the same
// isPlaying and time as a run with sound.

#include "engine/audio/AudioBackend.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioSource;
class AudioListener;

/// Read when a runtime's audio engine is created (the first sound or listener).
struct AudioSettings {
    enum class Backend { Auto, OpenAL, Null };
    /// Auto: the null backend when Application::isHeadless(), else OpenAL Soft
    static inline Backend backend = Backend::Auto;
    /// voices played at once
    static inline int voices = 32;
    /// OpenAL device name; empty for the default device
    static inline std::string device;
};

class AudioEngine final : public RuntimeSystem {
public:
    AudioEngine();
    ~AudioEngine() override;

    /// the engine of the live runtime (created on first use)
    static AudioEngine& Get() { return Runtime::Get().System<AudioEngine>(); }

    AudioBackend& backend() { return *backend_; }
    /// "openal" or "null"
    const char* backendName() const { return backend_->name(); }
    /// the listener that hears the scene: the one enabled last, or null
    AudioListener* listener() const;
    /// sounds that hold an output voice now
    int realVoiceCount() const;

    /// runs step 1-4 above; the frame hook calls it
    void Update();

    // ---- used by AudioSource and AudioListener ----
    void Track(AudioSource* source);
    void AddListener(AudioListener* l);
    void RemoveListener(AudioListener* l);
    uint64_t NextVoiceId() { return nextVoiceId_++; }

private:
    struct Candidate;
    /// hands the backend's voices to the first `voiceCount` candidates by importance
    void AssignVoices(std::vector<Candidate>& candidates);
    std::unique_ptr<AudioBackend> backend_;
    int hook_ = 0;
    std::vector<Ref<AudioSource>> sources_; // sources that have sounds
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<uint64_t> voiceOwner_;      // per backend voice: the sound on it, 0 free
    uint64_t nextVoiceId_ = 1;
    bool warnedNoListener_ = false;
};

} // namespace engine
