#pragma once
// The output side of the audio engine: a fixed number of voices that the engine
// fills with the most important sounds each frame. The engine keeps all playback
// state (what plays, where in the clip); a backend only renders what it is told.

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct VoiceParams {
    /// linear, 0..10 (mixer groups may boost up to +20 dB)
    float gain = 1;
    /// playback rate, > 0
    float pitch = 1;
    /// unit direction from the listener in its own frame (x right, y up, z ahead);
    /// zero for a sound heard in the middle
    Vector3 direction{};
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    /// voices it can play at once; the engine numbers them 0..voiceCount()-1
    virtual int voiceCount() const = 0;
    /// (re)starts `clip` on `voice` at `offset` seconds into it
    virtual void Start(int voice, const AudioClipPtr& clip, float offset, const VoiceParams& params) = 0;
    /// changes a playing voice's parameters
    virtual void Update(int voice, const VoiceParams& params) = 0;
    virtual void Stop(int voice) = 0;
    /// after every voice call of one engine update
    virtual void EndUpdate() {}
};

/// Renders nothing and keeps what it was told, so headless runs and tests can see the
/// engine's choice of voices.
class NullAudioBackend final : public AudioBackend {
public:
    struct Voice {
        AudioClipPtr clip; // null while the voice is free
        float offset = 0;  // where the last Start began
        VoiceParams params;
    };
    explicit NullAudioBackend(int voices) : voices_(static_cast<size_t>(voices)) {}

    const char* name() const override { return "null"; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    void Start(int voice, const AudioClipPtr& clip, float offset, const VoiceParams& params) override {
        voices_[static_cast<size_t>(voice)] = {clip, offset, params};
    }
    void Update(int voice, const VoiceParams& params) override { voices_[static_cast<size_t>(voice)].params = params; }
    void Stop(int voice) override { voices_[static_cast<size_t>(voice)] = {}; }

    const std::vector<Voice>& voices() const { return voices_; }

private:
    std::vector<Voice> voices_;
};

} // namespace engine
