#pragma once
// The vehicle kit: a raycast vehicle on the Rigidbody of its object. Each wheel is a
// WheelCollider on a child object placed at the wheel's centre; the suspension ray
// starts above it. Inputs are read every physics step.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/VehicleHooks.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace physics_detail {
struct VehicleState;
} // namespace physics_detail

/// Marks a wheel of a vehicle and reports its contact with the ground.
class WheelCollider final : public Component {
public:
    /// metres
    float radius = 0.4f;
    /// true while the wheel's suspension ray touches something solid
    bool IsGrounded() const { return grounded_; }
    /// where the wheel touches the ground (valid while grounded)
    Vector3 contactPoint() const { return contact_; }
    /// revolutions per minute, positive rolling forward
    float rpm() const { return rpm_; }

private:
    friend void physics_detail::VehiclePostStep(PhysicsWorld&, VehicleController*, float);
    friend void physics_detail::DetachVehicle(PhysicsWorld&, VehicleController*);
    bool grounded_ = false;
    Vector3 contact_{};
    float rpm_ = 0;
};

/// Tuning of a vehicle; the defaults give a brisk, forgiving arcade car.
struct VehicleDef {
    /// kilograms, given to the Rigidbody
    float mass = 1200;
    /// local centre of mass; kept low so the car does not roll over in turns
    Vector3 centerOfMass{0, -0.45f, 0};
    /// newtons at standstill, shared by the driven wheels
    float engineForce = 10000;
    /// share of engineForce left when reaching maxForwardSpeed (the torque curve)
    float forceAtMaxSpeed = 0.55f;
    /// newtons when reversing
    float reverseForce = 6000;
    /// metres per second
    float maxReverseSpeed = 10;
    /// newtons at brake input 1, over all wheels
    float brakeForce = 16000;
    /// share of brakeForce applied while neither throttle nor brake is pressed
    float coastBrake = 0.03f;
    /// degrees at standstill and at maxForwardSpeed
    float maxSteerAngle = 32;
    float steerAngleAtMaxSpeed = 9;
    /// degrees per second the front wheels turn toward the input
    float steerSpeed = 200;
    /// suspension stiffness per kilogram of body (Bullet's units)
    float suspensionStiffness = 32;
    float suspensionCompression = 2.6f;
    float suspensionRelaxation = 4.0f;
    /// metres of suspension at rest and of travel
    float suspensionRestLength = 0.3f;
    float maxSuspensionTravel = 0.3f;
    /// newtons per wheel; high enough to catch a landing
    float maxSuspensionForce = 60000;
    /// tyre grip (friction slip)
    float grip = 2.4f;
    /// 0 keeps side grip from rolling the body at all, 1 is physical
    float rollInfluence = 0.05f;
    /// newtons per (m/s)^2 pressing a grounded car onto the road
    float downforce = 2.5f;
    /// 1/s: how fast an airborne car levels its pitch and roll
    float airLeveling = 2.0f;
};

class VehicleController final : public Behaviour {
public:
    explicit VehicleController(const VehicleDef& def = {});
    ~VehicleController() override;

    struct Wheel {
        Ref<WheelCollider> collider;
        /// optional visual that follows the wheel (spin, steering, suspension)
        Ref<Transform> model;
        bool steer = false;
        bool drive = true;
        bool IsGrounded() const { return collider && collider->IsGrounded(); }
    };

    /// -1..1: positive drives forward, negative reverses
    float throttleInput = 0;
    /// -1..1: +1 turns toward the vehicle's right (+x)
    float steerInput = 0;
    /// 0..1
    float brakeInput = 0;
    /// metres per second; the engine stops pushing beyond it
    float maxForwardSpeed = 30;
    /// filled from the WheelColliders under the object when left empty (front wheels,
    /// those ahead of the centre, steer)
    std::vector<Wheel> wheels;
    VehicleDef def;
    /// called when a wheel lands or hits a bump hard: contact point and a strength
    /// 0..1; leave empty for silence
    std::function<void(Vector3 point, float strength)> wheelBump;

    Rigidbody* rigidbody() const;
    int GroundedWheelCount() const;
    /// metres per second along the body's forward axis
    float forwardSpeed() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void physics_detail::VehiclePreStep(PhysicsWorld&, VehicleController*, float);
    friend void physics_detail::VehiclePostStep(PhysicsWorld&, VehicleController*, float);
    friend void physics_detail::DetachVehicle(PhysicsWorld&, VehicleController*);
    friend void physics_detail::BodyGone(PhysicsWorld&, VehicleController*, Rigidbody*);
    std::unique_ptr<physics_detail::VehicleState> state_;
    mutable Ref<Rigidbody> rigidbody_;
};

} // namespace engine
