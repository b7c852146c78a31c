/*
 * Keeps a list of colliders inside a trigger and pushes them on a timer, while each physics step
 * turns the reel and drains Vehicle::fuel. Trigger entry adds to the list, exit takes away, and
 * ReelForce, called by name, works through it. Bodies on the character layer are dealt with on
 * entry and are not listed.
 */
#include "game/enemies/Reel.h"

#include "game/enemies/Character.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace game {

using namespace engine;

void Reel::Start() { InvokeRepeating("ReelForce", 0, 0.2f); }

void Reel::FixedUpdate() {
    const float dt = Time::fixedDeltaTime;
    // With a step of 0.02 s this turns -10 degrees and burns 0.04 fuel.
    transform()->SetLocalRotation(transform()->localRotation() * Quaternion::Euler(kSpin * dt, 0, 0));
    Vehicle::fuel -= kFuelUse * dt;
}

void Reel::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (other->gameObject()->layer == Character::kAliveLayer) {
        // only character bodies live on this layer
        if (auto* c = other->GetComponent<Character>(); c && !c->isDead) {
            c->Explode();
            ++bodiesShredded;
        }
        return;
    }
    if (!other->attachedRigidbody()) return;
    // One entry per collider, so a repeated entry does not double its push.
    const bool known = std::any_of(contactedCollider.begin(), contactedCollider.end(),
                                   [&](const Ref<Collider>& c) { return c.get() == other; });
    if (!known) contactedCollider.emplace_back(other);
    if (auto* joint = other->GetComponent<FixedJoint>()) Destroy(joint);
}

void Reel::OnTriggerExit(Collider* other) {
    if (!other || other->gameObject()->layer == Character::kAliveLayer || !other->attachedRigidbody()) return;
    std::erase_if(contactedCollider, [&](const Ref<Collider>& c) { return c.get() == other; });
}

void Reel::ReelForce() {
    const Vector3 at = transform()->position();
    // Emptied references must go first, because the loop below dereferences each one unchecked.
    std::erase_if(contactedCollider, [](const Ref<Collider>& c) { return !c; });
    for (const Ref<Collider>& c : contactedCollider)
        if (Rigidbody* rb = c->attachedRigidbody())
            rb->AddExplosionForce(kForce, c->ClosestPoint(at), kForceRadius, kUpwards);
}

} // namespace game
