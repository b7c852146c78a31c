/*
 * Plays and stops sounds by locator through the one registered box. A call resolves the locator
 * against the box's pools, takes a source from the pool found, applies the options and starts it.
 * Without a box the static calls do nothing or return null.
 */
#include "game/audio/AudioBox.h"

#include "game/audio/AudioFader.h"
#include "game/audio/AudioLocator.h"

#include "engine/render/Camera.h"

namespace Tavrin {

using namespace engine;

void AudioBox::Awake() {
    // A second box destroys its own game object and leaves the registered one, with its pools, in
    // charge.
    if (instance_ && instance_.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance_ = this;
    // Cached results point at the pools of the box they were resolved with; a new
    // box brings new pools.
    AudioLocator::resultCache.clear();
    if (!GetComponent<AudioFader>()) gameObject()->AddComponent<AudioFader>();
    DontDestroyOnLoad(gameObject());
}

void AudioBox::OnDestroy() {
    // A duplicate being destroyed must not unregister the box that is in use.
    if (instance_.get() == this) instance_.reset();
}

void AudioBox::Play(const std::string& locator) { Play(locator, AudioOption{}); }

AudioSource* AudioBox::Play(const std::string& locator, const AudioOption& option) {
    AudioBox* box = Instance();
    if (!box) return nullptr;
    AudioLocator::Result* result = AudioLocator::Parse(locator, box->assetPoolList);
    if (!result->audioClip) return nullptr;
    // the cached result is overwritten by the next lookup (StopPool below makes one)
    AudioClipPtr clip = result->audioClip;
    std::shared_ptr<AudioAssetGroup> group = result->audioAssetGroup;
    AudioPool* pool = result->audioPool.get();

    // Try gives up when anything in the pool is playing, not just this clip.
    if (option.solo == AudioOption::Solo::Try && pool && pool->PlayingCount() > 0) return nullptr;
    // Runs before Spawn because it fades every source in the pool, which would otherwise include
    // the new one. The new sound's fade-in time serves as the fade-out time of the old ones.
    if (option.solo == AudioOption::Solo::Force) StopPool(locator, option.fadeIn);

    AudioSource* source = AudioPool::Spawn(pool);
    if (!source) return nullptr;
    // A fade belongs to the sound it was started for: one still running on a recycled
    // source would carry on into the new sound.
    AudioFader::StopFade(source);

    // -1 stands for "not given" and means full volume; 0 is a real value and stays silent.
    source->volume = option.volume == -1 ? 1.0f : option.volume;
    // A zero vector means no position was given, so a point exactly at the origin is neither
    // applied nor checked for distance.
    if (option.point != Vector3{}) {
        if (Camera* camera = Camera::main()) {
            if (Vector3::Distance(camera->transform()->position(), option.point) > source->maxDistance)
                return nullptr;
        }
        source->transform()->SetPosition(option.point);
    }
    if (option.parent) source->transform()->SetParent(option.parent.get());
    if (option.loop) source->loop = true;
    if (option.pitch != -1) source->pitch = option.pitch;
    // For both fades 0 means none and -1 means the whole length of the clip.
    if (option.fadeIn != 0) AudioFader::FadeIn(source, option.fadeIn == -1 ? clip->length() : option.fadeIn);
    if (option.fadeOut != 0) AudioFader::FadeOut(source, option.fadeOut == -1 ? clip->length() : option.fadeOut);

    // Without a fade, volume 0.5 and multiplier 0.8 start the sound at 0.4.
    source->volume *= group->multiplier;
    source->clip = clip;
    source->Play();
    return source;
}

AudioPool* AudioBox::PoolOf(const std::string& locator) {
    AudioBox* box = Instance();
    if (!box) return nullptr;
    // Keeps the asset part only, so "ui/click" reaches the pool of "ui". A locator without a
    // separator is used whole, since substr accepts npos as the length.
    const std::string asset = locator.substr(0, locator.find(AudioLocator::separator));
    return AudioLocator::Parse(asset, box->assetPoolList)->audioPool.get();
}

void AudioBox::Stop(const std::string& locator) {
    AudioBox* box = Instance();
    if (!box) return;
    AudioLocator::Result* result = AudioLocator::Parse(locator, box->assetPoolList);
    if (result->audioPool && result->audioClip) result->audioPool->Stop(result->audioClip);
}

void AudioBox::StopPool(const std::string& locator) {
    AudioPool* pool = PoolOf(locator);
    if (!pool) return;
    // Covers the asset's whole pool, whichever group the locator names.
    for (const auto& s : pool->audioSourceList) {
        if (!s) continue;
        AudioFader::StopFade(s.get());
        s->Stop();
    }
}

void AudioBox::StopPool(const std::string& locator, float fadeDuration) {
    AudioPool* pool = PoolOf(locator);
    if (!pool) return;
    for (const auto& s : pool->audioSourceList) {
        if (!s) continue;
        // Ends a running fade first, so that two fades do not work on one source.
        AudioFader::StopFade(s.get());
        AudioFader::FadeOut(s.get(), fadeDuration);
    }
}

void AudioBox::CleanUp() {
    AudioBox* box = Instance();
    if (!box) return;
    for (const auto& entry : box->assetPoolList)
        if (entry.audioPool) entry.audioPool->CleanUp();
}

void AudioBox::CleanUp(const std::string& locator) {
    if (AudioPool* pool = PoolOf(locator)) pool->CleanUp();
}

AudioClipPtr AudioBox::AudioClip(const std::string& locator) {
    AudioBox* box = Instance();
    if (!box) return nullptr;
    // Uses the same shared lookup as Play, so a result pointer held across this call may change.
    return AudioLocator::Parse(locator, box->assetPoolList)->audioClip;
}

} // namespace Tavrin
