/*
 * Update keeps the body's latest speed, and a collision compares it with the speed left to choose
 * the locator and volume for AudioBox::Play. activeAt gates both the silence after creation and
 * the interval between sounds.
 */
#include "game/audio/AudioImpact.h"

#include "game/audio/AudioBox.h"

#include <algorithm>

namespace game {

using namespace engine;

void AudioImpact::Awake() {
    if (!rb) rb = GetComponent<Rigidbody>();
    activeAt = Time::time + sleep;
}

void AudioImpact::Update() {
    if (muteAll || !rb) return;
    lastSpeed = rb->velocity().magnitude();
}

void AudioImpact::OnCollisionEnter(const Collision& collision) {
    if (muteAll || !rb || Time::time < activeAt) return;
    const float drop = lastSpeed - rb->velocity().magnitude();

    AudioOption option;
    const std::string* locator = &audioLocator;
    if (hardAudioLocator.empty() || drop > audioVelocity) {
        // at least a tenth, at most the limit; a hit that sped the body up counts as the lightest
        const float ratio = drop / audioVelocity;
        // With audioVelocity 30, a drop of 15 gives 0.5, 60 gives 2 (cut to 1 below) and -3 gives
        // 0.1. The negated test also sends a NaN ratio (0 / 0) to 0.1.
        float v = !(ratio > 0.1f) ? 0.1f : std::min(ratio, audioVelocity);
        option.volume = std::min(v, 1.0f);
    } else {
        locator = &hardAudioLocator;
        option.volume = 1;
    }
    option.point = collision.contacts.empty() ? transform()->position() : collision.contacts.front().point;
    option.pitch = 1 + Random::Effects().Range(-pitchDifference, pitchDifference);
    AudioBox::Play(*locator, option);
    activeAt = Time::time + interval;
}

} // namespace game
