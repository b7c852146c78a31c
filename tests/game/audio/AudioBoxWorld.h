#pragma once
// Fixture of the game's audio tests: a runtime whose sound goes to the null backend,
// a main camera with the listener at the origin, and helpers that build an audio box
// with pools of clips of known length.

#include "game/audio/AudioBox.h"
#include "game/audio/AudioFader.h"
#include "game/audio/AudioLocator.h"

#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "tests/support/World.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace game_audio_test {

/// `seconds` of a quiet constant signal at 8 kHz, mono
inline engine::AudioClipPtr Clip(float seconds, const std::string& name = "clip") {
    return engine::AudioClip::Create(name, 1, 8000, std::vector<float>(static_cast<size_t>(seconds * 8000), 0.25f));
}

/// a group of `count` clips named name0, name1, ... each `seconds` long
inline Tavrin::AudioAssetGroup Group(const std::string& name, int count, float seconds = 1, float multiplier = 1) {
    Tavrin::AudioAssetGroup g{.name = name, .multiplier = multiplier};
    for (int i = 0; i < count; ++i) g.clipList.push_back(Clip(seconds, name + std::to_string(i)));
    return g;
}

inline std::shared_ptr<Tavrin::AudioAsset> Asset(const std::string& name,
                                                 std::initializer_list<Tavrin::AudioAssetGroup> groups) {
    return std::make_shared<Tavrin::AudioAsset>(Tavrin::AudioAsset{.name = name, .groupList = groups});
}

class AudioBoxWorld : public testing_support::World {
protected:
    AudioBoxWorld() {
        engine::AudioSettings::backend = engine::AudioSettings::Backend::Null;
        engine::Time::timeScale = 1;
        engine::Random::InitState(7);
        engine::Resources::Register("Test/Source", [] {
            auto* g = engine::GameObject::Create("Source");
            auto* s = g->AddComponent<engine::AudioSource>();
            s->playOnAwake = false;
            s->spatialBlend = 1;
            s->maxDistance = 100;
            s->pitch = 1;
            return g;
        });
        camera = engine::GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<engine::AudioListener>();
        Tick();
    }
    ~AudioBoxWorld() override {
        engine::AudioSettings::backend = engine::AudioSettings::Backend::Auto;
        engine::Time::timeScale = 1;
    }

    /// An audio box with one pool per entry; pool i plays assets[i].
    Tavrin::AudioBox* MakeBox(std::vector<std::vector<std::shared_ptr<Tavrin::AudioAsset>>> assets,
                              int maxSpawn = 200) {
        auto* g = engine::GameObject::Create("AudioBox");
        auto* box = g->AddComponent<Tavrin::AudioBox>();
        for (size_t i = 0; i < assets.size(); ++i) {
            auto* poolObject = engine::GameObject::Create("Pool" + std::to_string(i), g->transform());
            auto* pool = poolObject->AddComponent<Tavrin::AudioPool>();
            pool->audioSourceTemplate = engine::Resources::Load<engine::AudioSource>("Test/Source");
            pool->maxSpawn = maxSpawn;
            box->assetPoolList.push_back({pool, assets[i]});
            pools.push_back(pool);
        }
        return box;
    }

    engine::GameObject* camera = nullptr;
    std::vector<Tavrin::AudioPool*> pools;
};

} // namespace game_audio_test
