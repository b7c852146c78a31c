#pragma once
// Shared by the audio tests: a runtime whose audio goes to the null backend, a
// listener, and clips of known length.

#include "engine/audio/Audio.h"
#include "tests/support/World.h"

#include <memory>
#include <vector>

namespace audio_test {

/// `seconds` of a constant non-zero signal at 8 kHz, mono
inline engine::AudioClipPtr Clip(float seconds, const char* name = "clip") {
    return engine::AudioClip::Create(name, 1, 8000, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.5f));
}

class AudioWorld : public testing_support::World {
protected:
    /// `voices`: output voices of the null backend
    explicit AudioWorld(int voices = 32) {
        engine::AudioSettings::backend = engine::AudioSettings::Backend::Null;
        engine::AudioSettings::voices = voices;
        engine::AudioListener::volume = 1;
        engine::AudioListener::pause = false;
        engine::Time::timeScale = 1;
        listenerObject = engine::GameObject::Create("Camera");
        listenerObject->AddComponent<engine::AudioListener>();
    }
    ~AudioWorld() override {
        engine::AudioSettings::backend = engine::AudioSettings::Backend::Auto;
        engine::AudioSettings::voices = 32;
        engine::Time::timeScale = 1;
    }

    /// a source on its own object at `position`
    engine::AudioSource* Source(engine::AudioClipPtr clip, engine::Vector3 position = {}) {
        auto* g = engine::GameObject::Create("Source");
        g->transform()->SetPosition(position);
        auto* s = g->AddComponent<engine::AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
    engine::NullAudioBackend& Backend() {
        return dynamic_cast<engine::NullAudioBackend&>(engine::AudioEngine::Get().backend());
    }

    engine::GameObject* listenerObject = nullptr;
};

} // namespace audio_test
