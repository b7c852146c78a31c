#pragma once
// HitReceiver: one shootable part of an enemy (a zombie's bone, the boss's hull). The
// gun hands it the shot; it scales the damage by the part's ratio and passes it up to
// whatever on the object or above answers "ApplyDamage", then pushes the part's body
// when that body is loose (a ragdoll bone, not an animated one).

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

namespace game {

class HitReceiver : public engine::Behaviour {
public:
    /// multiplier on incoming shot damage (a head takes more, a limb less)
    float damageRatio = 1;
    /// kept on the template for its look; nothing reads it
    std::vector<engine::Ref<engine::GameObject>> hitEffects;
    /// the rigid body on the same object, found when the part is created; may be absent
    engine::Ref<engine::Rigidbody> rb;
    /// the point auto lock-on aims at; null while the part cannot be locked (a dead body,
    /// a boss outside its attack area)
    engine::Ref<engine::GameObject> lockonObject;

    /// One shot: "ApplyDamage" with damageRatio × damage to this object and its
    /// ancestors; then `force` (newtons, continuous) on a body that is not kinematic.
    /// The hit position is not used.
    void Hit(float damage, engine::Vector3 hitPosition, engine::Vector3 force);

    void Awake() override;
};

} // namespace game
