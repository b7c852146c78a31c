/*
 * Keeps the playback clock of every tracked source and decides, once per frame, which sounds get a
 * backend voice. Sources only edit their own voice lists and register through Track; Update then
 * advances time, drops ended sounds, computes gains and collects the audible ones as candidates.
 * AssignVoices ranks those and is the one place where backend voices are started or updated.
 * voiceOwner_ and each sound's slot describe the same pairing from both ends, so they must change
 * together.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// a hook late in PostLateUpdate, after whatever moves cameras there
constexpr int kHookOrder = 1000;
// a sound that holds a voice keeps it against one up to this much louder, so that two
// sounds of nearly equal gain do not take turns restarting
constexpr float kKeepVoiceBonus = 1.1f;

// A negative, zero or non-finite pitch becomes 0, which holds the sound's time still.
float SafePitch(float p) { return std::isfinite(p) && p > 0 ? p : 0.0f; }

// With 1 and 500, a distance of 250.5 gives 249.5 / 499 = 0.5. The two early returns also keep the
// divisor positive: past them, minDistance < distance < maxDistance.
float LinearRolloff(float distance, float minDistance, float maxDistance) {
    if (distance <= minDistance) return 1;
    if (distance >= maxDistance) return 0;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

} // namespace

struct AudioEngine::Candidate {
    // Points into the source's voices_, so no voice may be added or removed between collecting
    // candidates and the end of AssignVoices.
    AudioSource::Voice* voice;
    AudioSource* source;
    VoiceParams params;
    int priority;
    float rank;
};

AudioEngine::AudioEngine() {
    int voices = std::clamp(AudioSettings::voices, 1, 255);
    bool wantOpenAL = AudioSettings::backend == AudioSettings::Backend::OpenAL ||
                      (AudioSettings::backend == AudioSettings::Backend::Auto && !Application::isHeadless());
    if (wantOpenAL) {
        std::string error;
        backend_ = OpenALBackend::Open(AudioSettings::device, voices, error);
        // a machine without a sound card is no fault of the game's
        if (!backend_) Log::Info("Audio: no output device ({}); sound is off", error);
    }
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>(voices);
    // Sized by what the backend reports, not by the number asked for. Sound ids start at 1, which
    // leaves 0 to mean free.
    voiceOwner_.assign(static_cast<size_t>(backend_->voiceCount()), 0);
    hook_ = Runtime::Get().AddHook(Phase::PostLateUpdate, [this] { Update(); }, kHookOrder);
}

AudioEngine::~AudioEngine() {
    // The hook captures this, so it must not outlive the engine.
    if (Runtime::Exists()) Runtime::Get().RemoveHook(hook_);
    for (size_t i = 0; i < voiceOwner_.size(); ++i)
        if (voiceOwner_[i]) backend_->Stop(static_cast<int>(i));
}

AudioListener* AudioEngine::listener() const {
    // Searches from the newest end and skips references whose listener is gone.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (AudioListener* l = it->get()) return l;
    return nullptr;
}

int AudioEngine::realVoiceCount() const {
    return static_cast<int>(std::count_if(voiceOwner_.begin(), voiceOwner_.end(), [](uint64_t id) { return id != 0; }));
}

// The flag prevents duplicates without a search. Update clears it when it drops a source with no
// sounds left, so a later Play registers it again.
void AudioEngine::Track(AudioSource* source) {
    if (source->tracked_) return;
    source->tracked_ = true;
    sources_.emplace_back(source);
}

void AudioEngine::AddListener(AudioListener* l) {
    // Removing first moves a listener that is already listed to the end, where listener() looks
    // first.
    RemoveListener(l);
    listeners_.emplace_back(l);
}

void AudioEngine::RemoveListener(AudioListener* l) {
    std::erase_if(listeners_, [l](const Ref<AudioListener>& r) { return !r || r.get() == l; });
}

void AudioEngine::Update() {
    const double dt = Time::unscaledDeltaTime;
    AudioListener* ears = listener();
    Vector3 earPos{};
    Quaternion earInverse{};
    if (ears) {
        earPos = ears->transform()->position();
        earInverse = Quaternion::Inverse(ears->transform()->rotation());
    }
    const float master = std::isfinite(AudioListener::volume) ? std::max(AudioListener::volume, 0.0f) : 0.0f;

    std::vector<Candidate> candidates;
    // Sources without sounds leave the list here, before the loop. One whose last sound ends
    // during this update stays until the next.
    std::erase_if(sources_, [](const Ref<AudioSource>& s) {
        if (s && s->voices_.empty()) s->tracked_ = false;
        return !s || !s->tracked_;
    });
    for (auto& ref : sources_) {
        AudioSource* src = ref.get();
        const bool held = src->paused_ || (AudioListener::pause && !src->ignoreListenerPause);
        const float rate = SafePitch(src->pitch);

        // 1-2: time
        std::erase_if(src->voices_, [&](AudioSource::Voice& v) {
            // a new clip on the source replaces the one that played
            if (v.main && v.clip != src->clip) return true;
            // Comes after the clip test, so a held source still loses a main sound whose clip was
            // swapped. fresh also survives the hold.
            if (held) return false;
            // A sound started or moved since the last update spends this one at its starting time,
            // so the frame before it is not counted against it.
            if (v.fresh) {
                v.fresh = false;
                return false;
            }
            double length = v.clip->length();
            v.time += dt * rate;
            if (v.time < length) return false;
            // The length test keeps fmod from dividing by zero; an empty looping clip just ends.
            // With a 2 s clip, a time of 5.3 wraps to 1.3, so several loops in one long frame are
            // handled.
            if (v.main && src->loop && length > 0) {
                v.time = std::fmod(v.time, length);
                return false;
            }
            return true;
        });
        // Held sounds never become candidates, so AssignVoices takes their backend voices away.
        // Once released they start again from the time kept in v.time.
        if (held) {
            for (auto& v : src->voices_) v.gain = 0;
            continue;
        }

        // 3: gain and direction
        float base = src->mute ? 0.0f : Mathf::Clamp01(std::isfinite(src->volume) ? src->volume : 0.0f);
        if (src->outputAudioMixerGroup) base *= src->outputAudioMixerGroup->gain();
        base *= master;
        float blend = Mathf::Clamp01(std::isfinite(src->spatialBlend) ? src->spatialBlend : 0.0f);
        Vector3 direction{};
        if (ears) {
            Vector3 rel = src->transform()->position() - earPos;
            float distance = rel.magnitude();
            float rolloff = LinearRolloff(distance, std::max(src->minDistance, 0.0f), src->maxDistance);
            // At blend 0.5 and roll-off 0.2 the factor is 0.6; at blend 0 distance has no effect.
            base *= Mathf::LerpUnclamped(1.0f, rolloff, blend);
            // Too close to the listener there is no usable direction to divide out, so it stays
            // the zero vector, as it does for pure 2D sounds.
            if (blend > 0 && distance > 1e-4f) {
                Vector3 local = earInverse * (rel / distance);
                // partial blends pull the sound toward the middle
                direction = (Vector3::forward() * (1 - blend) + local * blend).normalized();
            }
        } else {
            base = 0;
            if (!warnedNoListener_) {
                warnedNoListener_ = true;
                Log::Warning("Audio: no audio listener is enabled, so every sound is silent");
            }
        }
        // an object flung to a position that is not a number is silent, not a broken sort
        if (!std::isfinite(base)) base = 0;
        for (auto& v : src->voices_) {
            v.gain = base * (v.main ? 1.0f : v.volumeScale);
            // The backend gets a pitch of at least 0.001 even when the sound's own clock stands
            // still at rate 0.
            VoiceParams p{.gain = v.gain, .pitch = std::max(rate, 1e-3f), .direction = direction,
                          .loop = v.main && src->loop};
            // Silent sounds take no voice from audible ones, though their time has already
            // advanced above.
            if (v.gain <= 0) continue;
            // A held sound at gain 0.5 ranks 0.55, so a rival of equal priority needs more than
            // 0.55 to displace it. The gain sent to the backend is not raised.
            float rank = v.gain * (v.slot >= 0 ? kKeepVoiceBonus : 1.0f);
            candidates.push_back({&v, src, p, std::clamp(src->priority, 0, 256), rank});
        }
    }

    // 4
    AssignVoices(candidates);
    backend_->EndUpdate();
}

// Works in a fixed order: pick the winners, note which already hold a voice, stop the others,
// clear stale slots, then start the newcomers. Stopping before starting is what guarantees each
// newcomer a free voice.
void AudioEngine::AssignVoices(std::vector<Candidate>& candidates) {
    // ties go to the older sound
    const size_t capacity = voiceOwner_.size();
    auto byImportance = [](const Candidate& a, const Candidate& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.rank != b.rank) return a.rank > b.rank;
        return a.voice->id < b.voice->id;
    };
    // With enough voices for everyone the order does not matter, so sorting is skipped.
    if (candidates.size() > capacity) {
        std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(capacity),
                          candidates.end(), byImportance);
    }
    const size_t chosen = std::min(capacity, candidates.size());
    // Per backend voice, the id of the chosen sound that stays on it; 0 means it is to be freed.
    std::vector<uint64_t> keep(capacity, 0);
    for (size_t i = 0; i < chosen; ++i) {
        AudioSource::Voice& v = *candidates[i].voice;
        if (v.slot >= 0 && static_cast<size_t>(v.slot) < capacity && voiceOwner_[static_cast<size_t>(v.slot)] == v.id)
            keep[static_cast<size_t>(v.slot)] = v.id;
    }
    // free what no chosen sound holds any more (ended, stopped, outranked, destroyed)
    for (size_t s = 0; s < capacity; ++s) {
        if (voiceOwner_[s] && keep[s] != voiceOwner_[s]) {
            backend_->Stop(static_cast<int>(s));
            voiceOwner_[s] = 0;
        }
    }
    // Walks all sources, not just the candidates, because silent and held sounds may also have
    // lost their voice and must not keep a slot that someone else will own.
    for (auto& ref : sources_)
        if (AudioSource* src = ref.get())
            for (auto& v : src->voices_)
                if (v.slot >= 0 && (static_cast<size_t>(v.slot) >= capacity || keep[static_cast<size_t>(v.slot)] != v.id))
                    v.slot = -1;
    // Only moves forward, as slots before it are taken. It cannot run off the end: at most
    // capacity sounds are chosen and every occupied slot belongs to one of them.
    size_t nextFree = 0;
    for (size_t i = 0; i < chosen; ++i) {
        Candidate& c = candidates[i];
        AudioSource::Voice& v = *c.voice;
        if (v.slot >= 0) {
            // Update changes only the parameters; a moved time needs a restart at the new
            // position.
            if (v.seek) backend_->Start(v.slot, v.clip, static_cast<float>(v.time), c.params);
            else backend_->Update(v.slot, c.params);
        } else {
            while (voiceOwner_[nextFree] != 0) ++nextFree;
            v.slot = static_cast<int>(nextFree);
            voiceOwner_[nextFree] = v.id;
            backend_->Start(v.slot, v.clip, static_cast<float>(v.time), c.params);
        }
        v.seek = false;
    }
    // A sound without a voice will be started from v.time anyway, so its pending seek has nothing
    // left to do.
    for (size_t i = chosen; i < candidates.size(); ++i) candidates[i].voice->seek = false;
}

} // namespace engine
