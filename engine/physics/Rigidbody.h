#pragma once
// Rigidbody: makes its object (and the colliders on it and its descendants) move
// under forces. The object's Transform follows the body after every physics step;
// a kinematic body follows its Transform instead.

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>

class btRigidBody;

namespace engine {

namespace physics_detail {
struct Body;
}
class PhysicsWorld;

struct RigidbodyDef {
    /// kilograms
    float mass = 1;
    /// linear drag, 1/s: velocity shrinks by 1 / (1 + drag * dt) each step
    float drag = 0;
    /// angular drag, 1/s, same law
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
};

class Rigidbody final : public Component {
public:
    explicit Rigidbody(const RigidbodyDef& def = {});
    ~Rigidbody() override;

    float mass() const { return def_.mass; }
    void SetMass(float kg);
    float drag() const { return def_.drag; }
    void SetDrag(float d);
    float angularDrag() const { return def_.angularDrag; }
    void SetAngularDrag(float d);
    bool useGravity() const { return def_.useGravity; }
    void SetUseGravity(bool on);
    /// a kinematic body is moved by its Transform (or MovePosition) and pushes dynamic
    /// bodies without being pushed; switching keeps the pose
    bool isKinematic() const { return def_.isKinematic; }
    void SetIsKinematic(bool on);
    RigidbodyConstraints constraints() const { return def_.constraints; }
    void SetConstraints(RigidbodyConstraints c);

    /// metres per second, world space
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    /// radians per second, world space
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    /// velocity of the body at a world point (m/s)
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    /// local offset of the centre of mass; by default the volume-weighted centre of the
    /// body's solid colliders
    Vector3 centerOfMass() const;
    void SetCenterOfMass(Vector3 local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    /// pose of the body as the physics world holds it
    Vector3 position() const;
    Quaternion rotation() const;
    /// kinematic: moves there during the next step, pushing what is in the way;
    /// dynamic: teleports
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// force in the body's local axes
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    /// A push away from `position` that falls off linearly from full at the centre to
    /// nothing at `radius` (radius 0: full force at any distance). The direction is taken
    /// from a point `upwardsModifier` metres below the centre, which lifts the body.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    void Sleep();
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    // ---- used by the physics world ----
    physics_detail::Body* body() const { return body_; }
    btRigidBody* bullet() const;
    /// false, with one log line per body, when `ok` is false
    bool Accept(bool ok, const char* what);
    /// a body Bullet does not simulate (kinematic, nothing solid) takes its transform's pose
    void RefreshIdlePose();

private:
    friend class PhysicsWorld;
    void ApplyDef();
    RigidbodyDef def_;
    physics_detail::Body* body_ = nullptr;
    Vector3 velocity_{}, angularVelocity_{};
    bool customCenter_ = false;
    Vector3 center_{};
    bool refusedLogged_ = false;
    bool hasMoveTarget_ = false;
    Vector3 movePosition_{};
    bool hasMoveRotation_ = false;
    Quaternion moveRotation_{};
};

} // namespace engine
