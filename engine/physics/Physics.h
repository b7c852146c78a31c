#pragma once
// The physics module in one include: colliders, rigid bodies, joints, the vehicle
// kit, and the static Physics interface for gravity, the layer matrix and queries.
//
// Queries see the world as of the last physics step (plus colliders enabled since);
// call Physics::SyncTransforms() to make them see transforms moved since. Queries
// skip triggers unless asked, and return nothing while no collider exists.

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class Physics {
public:
    /// m/s^2, read at every step
    static inline Vector3 gravity{0, -9.81f, 0};
    /// whether queries with QueryTriggerInteraction::UseGlobal hit triggers
    static inline bool queriesHitTriggers = false;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Layers a and b stop (or start again) colliding; takes effect at the next step.
    /// The matrix is process-wide, like the project's physics settings.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    /// the layers that layer `layer` collides with
    static uint32_t CollisionMask(int layer);
    /// bumped on every matrix change
    static uint64_t matrixVersion();
    /// every layer collides with every other again
    static void ResetLayerCollisions();

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity, int layerMask = ~0,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = ~0, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    /// every collider along the ray, nearest first
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                              int layerMask = ~0,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = kInfinity, int layerMask = ~0,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    /// sweeps a box (half extents in metres, turned by `orientation`); colliders the box
    /// already overlaps at the start are not hit
    static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                        Quaternion orientation = Quaternion::identity(), float maxDistance = kInfinity,
                        int layerMask = ~0, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    /// one hit per collider, nearest first
    static std::vector<RaycastHit> BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                              Quaternion orientation = Quaternion::identity(),
                                              float maxDistance = kInfinity, int layerMask = ~0,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    /// the same into a caller-owned list (cleared first; no allocation once it has grown);
    /// returns the number of hits
    static int BoxCastNonAlloc(Vector3 center, Vector3 halfExtents, Vector3 direction, std::vector<RaycastHit>& results,
                               Quaternion orientation = Quaternion::identity(), float maxDistance = kInfinity,
                               int layerMask = ~0, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    /// every collider touching the sphere, in a stable order
    static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = ~0,
                                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    /// the same into a caller-owned list (cleared first; no allocation once it has grown)
    static int OverlapSphereNonAlloc(Vector3 position, float radius, std::vector<Collider*>& results,
                                     int layerMask = ~0,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    /// the same, trigger colliders only: the solid ones in reach cost no contact test
    static int OverlapSphereTriggersNonAlloc(Vector3 position, float radius, std::vector<Collider*>& results,
                                             int layerMask = ~0);
    static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                             Quaternion orientation = Quaternion::identity(), int layerMask = ~0,
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    static void SyncTransforms();
};

} // namespace engine
