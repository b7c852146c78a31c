#pragma once
// Joints tie a Rigidbody (on the joint's object) to another body or to the world. A
// joint pulled beyond its break force or torque raises OnJointBreak(force) on its
// object and is removed; destroying the component frees the bodies.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"

#include <limits>
#include <memory>

class btRigidBody;
class btTypedConstraint;
class btDiscreteDynamicsWorld;
struct btJointFeedback;

namespace engine {

class PhysicsWorld;

class Joint : public Component {
public:
    ~Joint() override;

    /// the other body; null ties the joint to the world
    Ref<Rigidbody> connectedBody;
    /// anchor in this object's local space
    Vector3 anchor{};
    /// anchor in the connected body's local space (world space without a body); worked
    /// out when the joint first acts while autoConfigureConnectedAnchor holds, so that
    /// the joint starts at rest
    Vector3 connectedAnchor{};
    bool autoConfigureConnectedAnchor = true;
    /// newtons; infinity never breaks
    float breakForce = std::numeric_limits<float>::infinity();
    /// newton metres; infinity never breaks
    float breakTorque = std::numeric_limits<float>::infinity();

    /// force and torque the joint carried in the last step
    Vector3 currentForce() const { return currentForce_; }
    Vector3 currentTorque() const { return currentTorque_; }

    void OnEnable() override;
    void OnDisable() override;

    // ---- used by the physics world ----
    /// before the step: false while a body is missing
    virtual bool PreStep(float dt) = 0;
    /// after the step: measures the load
    virtual void PostStep(float dt) = 0;
    /// drops whatever the joint added to the Bullet world
    virtual void Release() {}
    Rigidbody* ownBody() const;
    bool broken = false;

protected:
    Vector3 WorldAnchor() const;
    Vector3 WorldConnectedAnchor() const;
    void AutoConfigure();
    bool configured_ = false;
    /// configured against a body (as opposed to the world)
    bool hadBody_ = false;
    /// the connected body to use this step; false when it has gone
    bool Counterpart(Rigidbody*& other) const;
    Vector3 currentForce_{}, currentTorque_{};

private:
    mutable Ref<Rigidbody> own_;
};

/// A spring between the two anchors, at rest where they were when the joint started.
class SpringJoint final : public Joint {
public:
    /// newtons per metre of stretch
    float spring = 10;
    /// newtons per metre per second of stretch speed
    float damper = 0.2f;

    bool PreStep(float dt) override;
    void PostStep(float dt) override;
};

/// A joint that Bullet's solver holds: the constraint is made when the joint first acts
/// with at least one of its bodies loose (not kinematic), at the pose the bodies have
/// then, and its load is measured from the solver's feedback.
class ConstraintJoint : public Joint {
public:
    /// solver passes the joint gets in each step; 0 or less takes the world's (ten). A
    /// limp figure's joints hold well enough with fewer, and spare the solver most of its work.
    int solverIterations = 0;

    ConstraintJoint();
    ~ConstraintJoint() override;
    bool PreStep(float dt) override;
    void PostStep(float dt) override;
    void Release() override;

protected:
    /// the constraint between `a` and `b`; `inA` and `inB` are one world frame at the
    /// anchor (z along `Axis()`, x along `SecondaryAxis()`) seen from each body
    virtual std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const void* inA,
                                                    const void* inB) = 0;
    /// the joint's main axis in this object's local space
    virtual Vector3 Axis() const { return Vector3::forward(); }
    virtual Vector3 SecondaryAxis() const { return Vector3::right(); }
    btTypedConstraint* constraint() const { return constraint_.get(); }

private:
    std::unique_ptr<btTypedConstraint> constraint_;
    std::unique_ptr<btJointFeedback> feedback_;
    btRigidBody* boundA_ = nullptr;
    btRigidBody* boundB_ = nullptr;
    ::btDiscreteDynamicsWorld* world_ = nullptr;
};

/// Holds the two bodies in the pose they had when the joint started.
class FixedJoint final : public ConstraintJoint {
protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const void* inA,
                                            const void* inB) override;
};

/// Turns about one axis through the anchor (an elbow, a knee), within limits measured
/// from the pose at the start.
class HingeJoint final : public ConstraintJoint {
public:
    /// the hinge axis in this object's local space
    Vector3 axis = Vector3::right();
    bool useLimits = true;
    /// degrees from the starting pose, positive the way a positive torque about `axis`
    /// turns the body; min <= 0 <= max
    float minAngle = -45;
    float maxAngle = 45;

    /// degrees turned from the starting pose; 0 before the joint acts
    float angle() const;

protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const void* inA,
                                            const void* inB) override;
    Vector3 Axis() const override { return axis; }
    Vector3 SecondaryAxis() const override;
};

/// A ball joint whose swing is held inside a cone and whose twist about the bone is
/// limited (a shoulder, a hip, the neck, the spine).
class CharacterJoint final : public ConstraintJoint {
public:
    /// the bone's direction (twist axis) in this object's local space
    Vector3 twistAxis = Vector3::up();
    /// the first swing axis, across the bone; the second is across both
    Vector3 swingAxis = Vector3::right();
    /// degrees: half-angles of the cone about the two swing axes, and the twist either way
    float swingLimit1 = 40;
    float swingLimit2 = 40;
    float twistLimit = 20;

protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const void* inA,
                                            const void* inB) override;
    Vector3 Axis() const override { return twistAxis; }
    Vector3 SecondaryAxis() const override { return swingAxis; }
};

} // namespace engine
