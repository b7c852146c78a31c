#pragma once
// AudioImpact: the collision sound of a body, louder for a harder hit (measured as the
// speed the body lost), with a random pitch and a least interval between sounds. The
// world menu mutes every impact; a run unmutes them.

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

#include <string>

namespace Tavrin {

class AudioImpact : public engine::Behaviour {
public:
    /// the body whose speed is watched; the rigid body of the same object when left empty
    engine::Ref<engine::Rigidbody> rb;
    /// locator of the normal impact sound
    std::string audioLocator;
    /// m/s: the speed drop that plays the normal sound at full volume, and the limit
    /// between the two sounds
    float audioVelocity = 30;
    /// played at full volume for a drop up to audioVelocity; empty: the normal sound only
    std::string hardAudioLocator;
    /// seconds: the least time between two impact sounds of this body
    float interval = 0.2f;
    /// the pitch varies at random within 1 +- this
    float pitchDifference = 0.1f;
    /// seconds after creation without impact sounds
    float sleep = 1;
    /// game time before which impacts are silent
    float activeAt = 0;
    /// m/s: the body's speed at the last frame
    float lastSpeed = 0;
    /// while true no impact component reacts or measures
    static inline bool muteAll = false;

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

} // namespace Tavrin
