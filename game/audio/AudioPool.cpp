/*
 * Hands out audio sources and reuses them. Spawn drops destroyed entries, then takes over the
 * front source if the list has reached maxSpawn; otherwise it reuses the first idle source and
 * calls Create only when none is idle. A reused idle source keeps its place in the list, while one
 * taken over moves to the back.
 */
#include "game/audio/AudioPool.h"

#include <algorithm>

namespace Tavrin {

using namespace engine;

AudioSource* AudioPool::Spawn(AudioPool* audioPool) {
    if (!audioPool || audioPool->sleep) return nullptr;
    auto& list = audioPool->audioSourceList;
    // A source destroyed with an object it was attached to can never play again;
    // left in the list it would count toward the limit and, as the oldest, turn a
    // play call away.
    std::erase_if(list, [](const Ref<AudioSource>& s) { return !s; });

    // With maxSpawn 3 and the list a, b, c, this returns a and leaves b, c, a, so the next call
    // takes b. The front is taken even if another source is idle.
    if (audioPool->maxSpawn > 0 && list.size() >= static_cast<size_t>(audioPool->maxSpawn)) {
        Ref<AudioSource> oldest = list.front();
        list.erase(list.begin());
        list.push_back(oldest);
        return oldest.get();
    }

    for (const auto& s : list) {
        if (s->isPlaying()) continue;
        if (AudioSource* t = audioPool->audioSourceTemplate.get()) {
            s->spatialBlend = t->spatialBlend;
            s->volume = t->volume;
            s->pitch = t->pitch;
            s->loop = t->loop;
        }
        // An earlier play call may have attached the source to another object; back under the pool
        // it no longer moves or dies with that object.
        s->transform()->SetParent(audioPool->transform());
        return s.get();
    }

    AudioSource* created = audioPool->Create();
    if (created) list.push_back(created);
    return created;
}

AudioSource* AudioPool::Create() {
    if (AudioSource* t = audioSourceTemplate.get()) return Instantiate(t, transform());
    GameObject* g = GameObject::Create("AudioSource", transform());
    auto* s = g->AddComponent<AudioSource>();
    s->playOnAwake = false;
    return s;
}

AudioSource* AudioPool::FirstPlaying() const {
    for (const auto& s : audioSourceList)
        if (s && s->isPlaying()) return s.get();
    return nullptr;
}

int AudioPool::PlayingCount() const {
    return static_cast<int>(
        std::count_if(audioSourceList.begin(), audioSourceList.end(), [](const auto& s) { return s && s->isPlaying(); }));
}

// An entry whose source was destroyed counts here too, until Spawn or CleanUp drops it.
int AudioPool::SleepingCount() const { return static_cast<int>(audioSourceList.size()) - PlayingCount(); }

void AudioPool::Stop() {
    for (const auto& s : audioSourceList)
        if (s) s->Stop();
}

void AudioPool::Stop(const AudioClipPtr& clip) {
    for (const auto& s : audioSourceList)
        if (s && s->clip == clip) s->Stop();
}

void AudioPool::CleanUp() {
    // Runs from the back because erase shifts the later entries down, and those have been visited
    // already.
    for (size_t i = audioSourceList.size(); i-- > 0;) {
        Ref<AudioSource> s = audioSourceList[i];
        if (s && s->isPlaying()) continue;
        if (s) Destroy(s->gameObject());
        audioSourceList.erase(audioSourceList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

AudioSource* AudioPool::FindAudioSource(const AudioClipPtr& clip) const {
    for (const auto& s : audioSourceList)
        if (s && s->clip == clip) return s.get();
    return nullptr;
}

} // namespace Tavrin
