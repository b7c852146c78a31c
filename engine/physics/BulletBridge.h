#pragma once
// Internal to engine/physics: conversions to Bullet's types and the per-object record
// behind every Bullet collision object. Nothing outside this folder includes it.

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
class Transform;

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

namespace physics_detail {

/// One Bullet collision object: a rigid body with all its solid colliders, or one
/// static or trigger collider. Its user pointer points back here.
struct Body {
    enum class Kind { Static, Trigger, Rigid };
    Kind kind = Kind::Static;
    std::unique_ptr<btCollisionObject> object;
    /// for rigid bodies whose shape is not a single centred collider
    std::unique_ptr<btCompoundShape> compound;
    std::shared_ptr<btCollisionShape> empty;
    /// compound child i (or the single shape, at 0) -> its collider
    std::vector<Collider*> colliders;
    /// keeps the children's shapes alive as long as Bullet refers to them
    std::vector<std::shared_ptr<btCollisionShape>> shapes;
    /// the rigid body (Rigid), or the body a trigger belongs to (Trigger), or null
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    uint64_t seenVersion = 0;
    uint32_t layerBits = 0;
    uint32_t collideBits = 0;
    bool inWorld = false;
    /// in the query-only world (see PhysicsWorld::AddToWorld) rather than the simulated one
    bool queryOnly = false;
    /// query-only and moved: its box waits for the next query (PhysicsWorld::staleBoxes_)
    bool boxStale = false;
    bool trigger() const { return kind == Kind::Trigger; }
    bool moves() const { return rigidbody != nullptr; }
    bool dynamic() const;
    btRigidBody* rigid() const { return kind == Kind::Rigid ? static_cast<btRigidBody*>(object.get()) : nullptr; }
    /// frame of the Bullet object in world space for the current transform
    Vector3 lastGoodPosition{};
    Quaternion lastGoodRotation{};
    Vector3 lastGoodVelocity{}, lastGoodAngular{};
};

inline Body* BodyOf(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

/// the collider a contact or hit on child `index` of `o` belongs to
inline Collider* ColliderOf(const btCollisionObject* o, int index) {
    Body* b = BodyOf(o);
    if (!b || b->colliders.empty()) return nullptr;
    if (!b->compound) return b->colliders[0];
    if (index < 0 || index >= static_cast<int>(b->colliders.size())) return nullptr;
    return b->colliders[static_cast<size_t>(index)];
}

/// alive as far as this frame goes: destroyed objects keep their memory until the end
/// of the frame, so a pointer taken this frame can be asked
inline bool Alive(const engine::Object* o) { return o && o->lifeline()->target != nullptr; }

/// Exact ray test for objects made of one box or sphere (Bullet's general convex cast
/// loses precision on long road boxes, and this is cheaper). False when `o` is of
/// another kind; otherwise `hit` tells whether the ray from..to strikes it from outside,
/// with `fraction` along the ray and the world `normal`.
bool AnalyticRay(const btCollisionObject* o, const btVector3& from, const btVector3& to, bool& hit,
                 btScalar& fraction, btVector3& normal);

} // namespace physics_detail
} // namespace engine
