#pragma once
// AudioPool: a set of recycled audio sources, all made from one source template and
// living as child objects of the pool. A finished source is handed out again before
// a new one is made; at maxSpawn the oldest source is taken over, even mid-sound.

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

#include <vector>

namespace Tavrin {

class AudioPool : public engine::Behaviour {
public:
    /// the template (a Resources template's source) of every source of the pool; its
    /// spatial blend, volume, pitch and loop flag are the pool's defaults. Null makes
    /// plain 2D sources.
    engine::Ref<engine::AudioSource> audioSourceTemplate;
    /// the most sources the pool makes; 0 or less: no limit
    int maxSpawn = 200;
    /// while true the pool hands out no source, so nothing of it plays
    bool sleep = false;
    /// the pool's sources, oldest first
    std::vector<engine::Ref<engine::AudioSource>> audioSourceList;

    /// A source to play on (the argument is the pool itself), or null while the pool
    /// sleeps. A recycled idle source gets the template's settings back; a source
    /// taken over at the limit comes as it is.
    static engine::AudioSource* Spawn(AudioPool* audioPool);

    /// the first playing source in list order, or null
    engine::AudioSource* FirstPlaying() const;
    int PlayingCount() const;
    /// sources of the list that are not playing
    int SleepingCount() const;
    void Stop();
    /// stops every source whose clip is `clip`
    void Stop(const engine::AudioClipPtr& clip);
    /// Destroys every idle source and drops it from the list (newest first).
    void CleanUp();
    /// the first source whose clip is `clip`, or null
    engine::AudioSource* FindAudioSource(const engine::AudioClipPtr& clip) const;

private:
    engine::AudioSource* Create();
};

} // namespace Tavrin
