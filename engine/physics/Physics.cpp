/*
 * Answers physics queries and keeps the table of which layers collide. A query checks its size
 * where it has one, turns the trigger setting into a plain flag, builds a temporary Bullet shape
 * if needed and passes the work to the PhysicsWorld; with no world it reports no hits. The layer
 * table lives here rather than in the world, so it can be set before a world exists, and its
 * version number tells readers when to look again.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/BulletBridge.h"

#include <array>

namespace engine {
namespace {

// Bit b of row a is set while layers a and b collide, and bit a of row b must match it. All bits
// start set, so everything collides until told otherwise.
std::array<uint32_t, 32> matrix = [] {
    std::array<uint32_t, 32> m{};
    m.fill(~0u);
    return m;
}();
// Starts at 1, so a reader whose own copy starts at 0 sees a change on its first look.
uint64_t version = 1;

PhysicsWorld* World() {
    if (!Runtime::Exists()) return nullptr;
    return Runtime::Get().FindSystem<PhysicsWorld>();
}

// UseGlobal is resolved at the moment of the call, so a change to queriesHitTriggers affects the
// next query.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Guards both the row index and the shift: shifting a 32-bit value by 32 or more is undefined.
bool ValidLayer(int l) { return l >= 0 && l < 32; }

} // namespace

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31 (got {} and {})", a, b);
        return;
    }
    // One row is enough to detect a change, since both are written together. Ignoring 3 and 5
    // clears bit 5 of row 3 and bit 3 of row 5; doing it twice leaves the version alone.
    uint32_t before = matrix[static_cast<size_t>(a)];
    if (ignore) {
        matrix[static_cast<size_t>(a)] &= ~(1u << b);
        matrix[static_cast<size_t>(b)] &= ~(1u << a);
    } else {
        matrix[static_cast<size_t>(a)] |= 1u << b;
        matrix[static_cast<size_t>(b)] |= 1u << a;
    }
    if (before != matrix[static_cast<size_t>(a)]) ++version;
}

// A layer out of range counts as not ignored here, while CollisionMask gives it a mask of 0.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return !((matrix[static_cast<size_t>(a)] >> b) & 1u);
}

uint32_t Physics::CollisionMask(int layer) { return ValidLayer(layer) ? matrix[static_cast<size_t>(layer)] : 0u; }

uint64_t Physics::matrixVersion() { return version; }

// Raises the version even when the table was already full.
void Physics::ResetLayerCollisions() {
    matrix.fill(~0u);
    ++version;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    return w && w->Raycast(origin, direction, nullptr, maxDistance, layerMask, HitTriggers(q));
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    return w && w->Raycast(origin, direction, &hit, maxDistance, layerMask, HitTriggers(q));
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    if (PhysicsWorld* w = World()) w->RaycastAll(origin, direction, out, maxDistance, layerMask, HitTriggers(q));
    return out;
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    // Written as !(radius > 0) so that NaN is refused along with zero and negative values;
    // infinity needs its own test.
    if (!w || !(radius > 0) || !std::isfinite(radius)) return false;
    // The shape lives on the stack, so it is valid only until this call returns.
    btSphereShape sphere(radius);
    return w->Sweep(&sphere, origin, Quaternion::identity(), direction, &hit, maxDistance, layerMask, HitTriggers(q));
}

namespace {
// A flat box, with a zero half extent on one axis, is refused and the query finds nothing.
bool ValidExtents(Vector3 e) { return e.IsFinite() && e.x > 0 && e.y > 0 && e.z > 0; }

/// a box whose collision margin does not swell it beyond its half extents
btBoxShape MakeBox(Vector3 halfExtents) {
    btBoxShape box(ToBt(halfExtents));
    float smallest = std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z));
    // Bullet keeps its margin, normally 0.04, inside the box, which a thinner box has no room for.
    // A smallest half extent of 0.02 gets a margin of 0.01; at 0.08 half would be 0.04 again, so
    // there is no jump at the threshold.
    if (smallest < 0.08f) box.setMargin(smallest * 0.5f);
    return box;
}
} // namespace

bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit, Quaternion orientation,
                      float maxDistance, int layerMask, QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    if (!w || !ValidExtents(halfExtents)) return false;
    btBoxShape box = MakeBox(halfExtents);
    return w->Sweep(&box, center, orientation, direction, &hit, maxDistance, layerMask, HitTriggers(q));
}

std::vector<RaycastHit> Physics::BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                            Quaternion orientation, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    PhysicsWorld* w = World();
    if (!w || !ValidExtents(halfExtents)) return out;
    btBoxShape box = MakeBox(halfExtents);
    w->SweepAll(&box, center, orientation, direction, out, maxDistance, layerMask, HitTriggers(q));
    return out;
}

int Physics::BoxCastNonAlloc(Vector3 center, Vector3 halfExtents, Vector3 direction, std::vector<RaycastHit>& results,
                             Quaternion orientation, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    // Cleared before the checks, so a refused call leaves no hits from an earlier one. The
    // caller's vector keeps its capacity, which spares an allocation when it is reused.
    results.clear();
    PhysicsWorld* w = World();
    if (!w || !ValidExtents(halfExtents)) return 0;
    btBoxShape box = MakeBox(halfExtents);
    w->SweepAll(&box, center, orientation, direction, results, maxDistance, layerMask, HitTriggers(q));
    return static_cast<int>(results.size());
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    // The checks on radius and world are left to the NonAlloc form, which leaves `out` empty when
    // they fail.
    OverlapSphereNonAlloc(position, radius, out, layerMask, q);
    return out;
}

int Physics::OverlapSphereNonAlloc(Vector3 position, float radius, std::vector<Collider*>& results, int layerMask,
                                   QueryTriggerInteraction q) {
    results.clear();
    PhysicsWorld* w = World();
    if (!w || !(radius > 0) || !std::isfinite(radius)) return 0;
    btSphereShape sphere(radius);
    w->Overlap(&sphere, position, Quaternion::identity(), results, layerMask, HitTriggers(q));
    return static_cast<int>(results.size());
}

int Physics::OverlapSphereTriggersNonAlloc(Vector3 position, float radius, std::vector<Collider*>& results,
                                           int layerMask) {
    results.clear();
    PhysicsWorld* w = World();
    if (!w || !(radius > 0) || !std::isfinite(radius)) return 0;
    btSphereShape sphere(radius);
    // Triggers are let in whatever queriesHitTriggers says, which is why this form takes no
    // trigger setting; the last flag is what sets it apart from OverlapSphereNonAlloc.
    w->Overlap(&sphere, position, Quaternion::identity(), results, layerMask, true, true);
    return static_cast<int>(results.size());
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                           QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    PhysicsWorld* w = World();
    // The list is still empty here, so a missing world or a bad size looks the same to the caller
    // as a box that touches nothing.
    if (!w || !ValidExtents(halfExtents)) return out;
    btBoxShape box = MakeBox(halfExtents);
    w->Overlap(&box, center, orientation, out, layerMask, HitTriggers(q));
    return out;
}

void Physics::SyncTransforms() {
    // Without a world there is nothing to bring up to date, and the call does nothing.
    if (PhysicsWorld* w = World()) w->SyncTransforms();
}

} // namespace engine
