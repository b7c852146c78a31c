/*
 * Looks clips up by name in a dictionary of each helper and plays them on one source that all
 * helpers share; Play runs TryInit first, so neither needs preparing.
 */
#include "game/audio/AudioHelper.h"

namespace Tavrin {

using namespace engine;

AudioHelper::AudioHelper(std::vector<Item> items) : audioItems(std::move(items)) { Log::Info("Awake AudioHelper"); }

void AudioHelper::TryInit() {
    if (!audioSource) {
        GameObject* g = GameObject::Create("AudioHelper");
        AudioSource* s = g->AddComponent<AudioSource>();
        s->playOnAwake = false;
        audioSource = s;
    }
    // Once filled, the dictionary is not rebuilt, so items added to audioItems later are not
    // found.
    if (audioDictionary.empty()) {
        for (const Item& item : audioItems) {
            Log::Info("{}", item.name);
            audioDictionary.try_emplace(item.name, item.audioClip);
        }
    }
}

void AudioHelper::Play(const std::string& name) {
    TryInit();
    auto it = audioDictionary.find(name);
    if (it != audioDictionary.end()) audioSource->PlayOneShot(it->second);
}

} // namespace Tavrin
