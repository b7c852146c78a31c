#pragma once
// The physics world of one runtime (a RuntimeSystem): owns the Bullet world, keeps
// it in step with the scene and hands out the step's contact and trigger events.
//
// Each physics step (hook Phase::Physics):
//   1. push to Bullet what the scene changed: moved static colliders and triggers,
//      kinematic bodies, teleported dynamic bodies, layers, sizes; refuse non-finite
//      poses
//   2. joints and vehicles apply their forces
//   3. one Bullet step of Time::fixedDeltaTime
//   4. dynamic bodies write their pose to their Transform
//   5. joints measure their load and break
//   6. contact and trigger pairs of the step are compared with the previous step's
//      and dispatched as Enter / Stay / Exit (no Stay while both sides rest: static
//      or asleep)
// Disabling or destroying a collider sends its Exit events at once.

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;
class btCollisionWorld;
class btCollisionShape;

namespace engine {

class Collider;
class Rigidbody;
class Joint;
class VehicleController;

namespace physics_detail {
struct Body;
struct Bullet;
} // namespace physics_detail

class PhysicsWorld final : public RuntimeSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // ---- registration, called by the components ----
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ColliderChanged(Collider* c);
    void AddRigidbody(Rigidbody* rb);
    void RemoveRigidbody(Rigidbody* rb);
    /// kinematic flag, mass, gravity, constraints or centre of mass changed
    void RigidbodyChanged(Rigidbody* rb);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void AddVehicle(VehicleController* v);
    void RemoveVehicle(VehicleController* v);

    /// one physics step of `dt` seconds (the Physics hook calls it with the fixed step)
    void Step(float dt);
    /// pushes moved transforms to the world now, so that queries see them
    void SyncTransforms();
    /// number of steps taken
    int64_t stepCount() const { return steps_; }

    // ---- queries (see Physics) ----
    bool Raycast(Vector3 origin, Vector3 dir, RaycastHit* hit, float maxDistance, int mask, bool triggers);
    void RaycastAll(Vector3 origin, Vector3 dir, std::vector<RaycastHit>& out, float maxDistance, int mask,
                    bool triggers);
    bool Sweep(btCollisionShape* shape, Vector3 origin, Quaternion rotation, Vector3 dir, RaycastHit* hit,
               float maxDistance, int mask, bool triggers);
    void SweepAll(btCollisionShape* shape, Vector3 origin, Quaternion rotation, Vector3 dir,
                  std::vector<RaycastHit>& out, float maxDistance, int mask, bool triggers);
    /// `triggersOnly`: solid colliders are passed over before any contact test
    void Overlap(btCollisionShape* shape, Vector3 origin, Quaternion rotation, std::vector<Collider*>& out, int mask,
                 bool triggers, bool triggersOnly = false);

    btDiscreteDynamicsWorld* bullet() const;
    /// the world of query-only colliders, when a query by `mask` and `triggers` may find
    /// one there, with the boxes of those that moved brought up to date; null otherwise
    btCollisionWorld* QueryWorldFor(int mask, bool triggers);

private:
    struct Pair;
    struct Event;
    physics_detail::Body* NewBody();
    void DeleteBody(physics_detail::Body* b);
    void AttachCollider(Collider* c);
    void DetachCollider(Collider* c);
    void RebuildRigid(physics_detail::Body* b);
    void MakeStaticBody(Collider* c);
    void AddToWorld(physics_detail::Body* b);
    void RemoveFromWorld(physics_detail::Body* b);
    void RefreshLayers(physics_detail::Body* b);
    void PreStep(float dt);
    void PostStep(float dt);
    void GatherPairs();
    void DispatchEvents();
    void Deliver(int type, const Pair& pair, Collider* a, Collider* b);
    void ExitPairsOf(Collider* c);
    void FlushDeferred();
    bool AliveForEvents(Collider* c) const;
    /// static, or on a sleeping body
    bool Resting(Collider* c) const;

    std::unique_ptr<physics_detail::Bullet> bt_;
    std::vector<std::unique_ptr<physics_detail::Body>> bodies_;
    std::vector<Joint*> joints_;
    std::vector<VehicleController*> vehicles_;
    std::vector<Pair> previous_, current_;
    std::vector<Event> events_, deferred_;
    struct Contact;
    std::vector<Contact> contacts_;
    std::vector<physics_detail::Body*> written_;
    Collision scratch_;
    int hook_ = 0;
    int64_t steps_ = 0;
    uint64_t matrixVersion_ = 0;
    uint64_t layerChanges_ = 0;
    Vector3 gravity_{};
    bool dispatching_ = false;
    /// something was added to the Bullet world since it was made
    bool used_ = false;
    /// bumped whenever a collider or body leaves the world
    uint64_t removals_ = 0;
    /// query-only bodies: all, those that are not triggers, and per layer
    int queryOnly_ = 0;
    int queryOnlySolid_ = 0;
    int queryLayerCounts_[32] = {};
    /// bodies of the simulated world, per layer one of their colliders is on: a query on
    /// a few sparse layers looks at these instead of walking the broadphase
    std::vector<physics_detail::Body*> layerBodies_[32];
    /// query-only bodies moved since their boxes were last brought up to date: the boxes
    /// only matter to a query, so they wait for one (bones move every step, shots are few)
    std::vector<physics_detail::Body*> staleBoxes_;
};

} // namespace engine
