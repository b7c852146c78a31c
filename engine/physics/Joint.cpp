#include "engine/physics/Joint.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {
PhysicsWorld* WorldIfAny() { return Runtime::Exists() ? Runtime::Get().FindSystem<PhysicsWorld>() : nullptr; }
} // namespace

Joint::~Joint() = default;

void Joint::OnEnable() {
    if (gameObject()->isTemplate()) return;
    if (!GetComponent<Rigidbody>()) Log::Warning("Joint on '{}' needs a Rigidbody on the same object", GetName());
    Runtime::Get().System<PhysicsWorld>().AddJoint(this);
}

void Joint::OnDisable() {
    if (PhysicsWorld* w = WorldIfAny()) w->RemoveJoint(this);
    else Release();
}

Rigidbody* Joint::ownBody() const { return GetComponent<Rigidbody>(); }

Vector3 Joint::WorldAnchor() const { return transform()->TransformPoint(anchor); }

Vector3 Joint::WorldConnectedAnchor() const {
    Rigidbody* other = connectedBody.get();
    return other ? other->transform()->TransformPoint(connectedAnchor) : connectedAnchor;
}

void Joint::AutoConfigure() {
    Rigidbody* other = connectedBody.get();
    hadBody_ = other != nullptr;
    if (autoConfigureConnectedAnchor) {
        Vector3 w = WorldAnchor();
        connectedAnchor = other ? other->transform()->InverseTransformPoint(w) : w;
    }
    configured_ = true;
}

bool Joint::Counterpart(Rigidbody*& other) const {
    other = connectedBody.get();
    if (hadBody_ && !other) return false; // the body it held was destroyed
    return !other || other->body();
}

// ---- spring -------------------------------------------------------------------

bool SpringJoint::PreStep(float) {
    Rigidbody* self = ownBody();
    if (!self || !self->body() || broken) return false;
    if (!configured_) AutoConfigure();
    Rigidbody* other;
    if (!Counterpart(other)) return false;
    Vector3 a = WorldAnchor(), b = WorldConnectedAnchor();
    Vector3 stretchSpeed = (other ? other->GetPointVelocity(b) : Vector3{}) - self->GetPointVelocity(a);
    Vector3 f = (b - a) * spring + stretchSpeed * damper;
    if (!f.IsFinite()) return false;
    self->AddForceAtPosition(f, a);
    if (other) other->AddForceAtPosition(-f, b);
    return true;
}

void SpringJoint::PostStep(float) {
    Rigidbody* self = ownBody();
    Rigidbody* other;
    if (!self || !self->body() || !configured_ || !Counterpart(other)) return;
    Vector3 a = WorldAnchor(), b = WorldConnectedAnchor();
    Vector3 stretchSpeed = (other ? other->GetPointVelocity(b) : Vector3{}) - self->GetPointVelocity(a);
    currentForce_ = (b - a) * spring + stretchSpeed * damper;
    currentTorque_ = {};
    if (currentForce_.magnitude() > breakForce) broken = true;
}

// ---- fixed --------------------------------------------------------------------

FixedJoint::FixedJoint() = default;
FixedJoint::~FixedJoint() { Release(); }

void FixedJoint::Release() {
    if (constraint_ && world_) world_->removeConstraint(constraint_.get());
    constraint_.reset();
    feedback_.reset();
    boundA_ = boundB_ = nullptr;
    world_ = nullptr;
}

bool FixedJoint::PreStep(float) {
    Rigidbody* self = ownBody();
    if (!self || !self->body() || broken) return false;
    if (!configured_) AutoConfigure();
    Rigidbody* other;
    if (!Counterpart(other)) {
        Release();
        return false;
    }
    self->RefreshIdlePose();
    if (other) other->RefreshIdlePose();
    btRigidBody* rA = self->bullet();
    btRigidBody* rB = other ? other->bullet() : &btTypedConstraint::getFixedBody();
    if (constraint_ && (boundA_ != rA || boundB_ != rB)) Release();
    if (!constraint_) {
        // hold the pose the bodies have now
        btTransform inA = btTransform::getIdentity();
        btTransform inB = rB->getWorldTransform().inverse() * rA->getWorldTransform();
        constraint_ = std::make_unique<btFixedConstraint>(*rA, *rB, inA, inB);
        feedback_ = std::make_unique<btJointFeedback>();
        constraint_->setJointFeedback(feedback_.get());
        constraint_->enableFeedback(true);
        world_ = Runtime::Get().System<PhysicsWorld>().bullet();
        world_->addConstraint(constraint_.get(), true);
        boundA_ = rA;
        boundB_ = rB;
    }
    return true;
}

void FixedJoint::PostStep(float) {
    if (!constraint_ || !feedback_) return;
    Vector3 f = FromBt(feedback_->m_appliedForceBodyA);
    // the solver reports torque about the body's centre; the joint carries it at its anchor
    Vector3 lever = WorldAnchor() - FromBt(boundA_->getCenterOfMassPosition());
    Vector3 t = FromBt(feedback_->m_appliedTorqueBodyA) - Vector3::Cross(lever, f);
    currentForce_ = f;
    currentTorque_ = t;
    if (f.magnitude() > breakForce || t.magnitude() > breakTorque) broken = true;
}

} // namespace engine
