#pragma once
// The contact report handed to OnCollisionEnter / Stay / Exit.

#include "engine/physics/PhysicsTypes.h"

#include <vector>

namespace engine {

class GameObject;

struct ContactPoint {
    /// world point midway between the two surfaces
    Vector3 point;
    /// unit normal pointing from the other collider toward this one
    Vector3 normal;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    /// signed gap between the surfaces in metres; negative while they overlap
    float separation = 0;
};

/// Seen from the receiving side: `collider` is always the other collider. Valid only
/// during the callback; copy what you keep.
struct Collision {
    Collider* collider = nullptr;
    /// the other collider's rigid body; null when it is static
    Rigidbody* rigidbody = nullptr;
    /// the other collider's object
    GameObject* gameObject = nullptr;
    /// the other rigid body's transform, or the other collider's when it is static
    Transform* transform = nullptr;
    /// velocity of the other side minus this side at the contact, taken before the step
    /// that produced the contact (m/s); its length is the impact speed
    Vector3 relativeVelocity;
    /// empty for OnCollisionExit
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

} // namespace engine
