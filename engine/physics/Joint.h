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

/// Holds the two bodies in the pose they had when the joint started.
class FixedJoint final : public Joint {
public:
    FixedJoint();
    ~FixedJoint() override;
    bool PreStep(float dt) override;
    void PostStep(float dt) override;
    void Release() override;

private:
    std::unique_ptr<btTypedConstraint> constraint_;
    std::unique_ptr<btJointFeedback> feedback_;
    btRigidBody* boundA_ = nullptr;
    btRigidBody* boundB_ = nullptr;
    ::btDiscreteDynamicsWorld* world_ = nullptr;
};

} // namespace engine
