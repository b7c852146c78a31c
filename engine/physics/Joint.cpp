/*
 * Runs the joints' part of a physics step: springs push on their bodies with plain forces, while
 * the other kinds are handed to Bullet's solver as constraints. Enabling a joint adds it to the
 * PhysicsWorld; PreStep then has to run before the step and PostStep after it, because PreStep
 * settles the anchors or builds the constraint that PostStep measures. ConstraintJoint keeps that
 * sequence and leaves the choice of constraint to Make in its subclasses. A load over the limit
 * only sets `broken`, after which PreStep returns false.
 */
#include "engine/physics/Joint.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

namespace engine {
namespace {
PhysicsWorld* WorldIfAny() { return Runtime::Exists() ? Runtime::Get().FindSystem<PhysicsWorld>() : nullptr; }
} // namespace

Joint::~Joint() = default;

void Joint::OnEnable() {
    if (gameObject()->isTemplate()) return;
    // Only a warning: the joint is registered anyway, and PreStep returns false until ownBody
    // finds a Rigidbody.
    if (!GetComponent<Rigidbody>()) Log::Warning("Joint on '{}' needs a Rigidbody on the same object", GetName());
    Runtime::Get().System<PhysicsWorld>().AddJoint(this);
}

void Joint::OnDisable() {
    if (PhysicsWorld* w = WorldIfAny()) w->RemoveJoint(this);
    else Release();
}

// A failed lookup is not kept, so a Rigidbody added after the joint is found by a later call.
Rigidbody* Joint::ownBody() const {
    // asked several times a step for every joint: the lookup is kept while the body lives
    if (!own_ || own_->IsDestroyPending()) own_ = GetComponent<Rigidbody>();
    return own_.get();
}

Vector3 Joint::WorldAnchor() const { return transform()->TransformPoint(anchor); }

// Once a connected body has gone, its local anchor would be read here as a world point, so the
// step methods call Counterpart first.
Vector3 Joint::WorldConnectedAnchor() const {
    Rigidbody* other = connectedBody.get();
    return other ? other->transform()->TransformPoint(connectedAnchor) : connectedAnchor;
}

// Runs once, on the first PreStep that has a body of its own. With this anchor at world (0, 2, 0)
// and an unrotated, unscaled body at (0, 5, 0), connectedAnchor becomes (0, -3, 0), so both
// anchors start at the same point.
void Joint::AutoConfigure() {
    Rigidbody* other = connectedBody.get();
    // Recorded even when the anchor is set by hand: it is how Counterpart tells a joint tied to
    // the world from one whose body was destroyed.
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
    // True with a null `other` means the world. A connected body that has no physics body yet
    // gives false, and the joint sits the step out.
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
    // The rest length is zero. With spring 10, damper 0.2, a gap of 0.5 m and the anchors parting
    // at 2 m/s along the same line, the pull is 5 + 0.4 = 5.4 N toward the other anchor.
    Vector3 f = (b - a) * spring + stretchSpeed * damper;
    // One NaN or infinite force would spread into the velocity and pose of both bodies.
    if (!f.IsFinite()) return false;
    self->AddForceAtPosition(f, a);
    if (other) other->AddForceAtPosition(-f, b);
    return true;
}

// Works the force out again from the poses and speeds after the step, so it can differ from the
// force PreStep applied. A spring carries no torque, hence only breakForce counts.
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

// ---- solver-held joints ---------------------------------------------------------

ConstraintJoint::ConstraintJoint() = default;
ConstraintJoint::~ConstraintJoint() { Release(); }

// The constraint leaves the Bullet world before it is freed, as the world holds a bare pointer to
// it; the feedback goes last because the constraint points into it. Calling this again does
// nothing.
void ConstraintJoint::Release() {
    if (constraint_ && world_) world_->removeConstraint(constraint_.get());
    constraint_.reset();
    feedback_.reset();
    boundA_ = boundB_ = nullptr;
    world_ = nullptr;
}

namespace {
/// a right-handed frame with z along `main` and x along the part of `second` across it
btMatrix3x3 AxisFrame(Vector3 main, Vector3 second) {
    // For main (0, 1, 0) and second (1, 1, 0), the part along z is taken off second, leaving x =
    // (1, 0, 0), and y = z cross x = (0, 0, -1).
    Vector3 z = main.normalized();
    Vector3 x = second - z * Vector3::Dot(second, z);
    // When `second` is parallel to `main` nothing is left across it, so a world axis well away
    // from z stands in; the next line squares it to z.
    if (x.sqrMagnitude() < 1e-8f) x = std::abs(z.x) < 0.9f ? Vector3::right() : Vector3::up();
    x = (x - z * Vector3::Dot(x, z)).normalized();
    Vector3 y = Vector3::Cross(z, x);
    // btMatrix3x3 takes its values row by row, so the three axes end up as columns.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
} // namespace

bool ConstraintJoint::PreStep(float) {
    Rigidbody* self = ownBody();
    if (!self || !self->body() || broken) return false;
    if (!configured_) AutoConfigure();
    Rigidbody* other;
    if (!Counterpart(other)) {
        // A constraint left in the world would go on referring to the body that is missing.
        Release();
        return false;
    }
    // between two bodies that only follow their transforms (an animated ragdoll) there is
    // nothing to hold; the joint is made when one of them turns loose, at the pose then
    if (self->isKinematic() && (!other || other->isKinematic())) {
        Release();
        return true;
    }
    // The anchor comes from the object's transform but the frames below from Bullet's poses; the
    // two must agree when the constraint is built.
    self->RefreshIdlePose();
    if (other) other->RefreshIdlePose();
    btRigidBody* rA = self->bullet();
    // Bullet's shared fixed body stands for the world.
    btRigidBody* rB = other ? other->bullet() : &btTypedConstraint::getFixedBody();
    if (!rA || !rB) return false;
    // The constraint holds references to its two Bullet bodies, so when either has been replaced
    // it has to be built afresh.
    if (constraint_ && (boundA_ != rA || boundB_ != rB)) Release();
    if (!constraint_) {
        // the joint's frame in the world now, seen from each body: it starts at rest
        Quaternion rot = transform()->rotation();
        btTransform world(AxisFrame(rot * Axis(), rot * SecondaryAxis()), ToBt(WorldAnchor()));
        const btVector3& o = world.getOrigin();
        if (!std::isfinite(o.x()) || !std::isfinite(o.y()) || !std::isfinite(o.z())) return false;
        // An unrotated body at (0, 1, 0) sees an anchor at (0, 2, 0) as (0, 1, 0).
        btTransform inA = rA->getWorldTransform().inverse() * world;
        btTransform inB = rB->getWorldTransform().inverse() * world;
        constraint_ = Make(*rA, *rB, &inA, &inB);
        if (!constraint_) return false;
        if (solverIterations > 0) constraint_->setOverrideNumSolverIterations(solverIterations);
        feedback_ = std::make_unique<btJointFeedback>();
        constraint_->setJointFeedback(feedback_.get());
        constraint_->enableFeedback(true);
        world_ = Runtime::Get().System<PhysicsWorld>().bullet();
        // `true` turns off collisions between the two joined bodies, whose shapes often overlap at
        // the joint.
        world_->addConstraint(constraint_.get(), true);
        boundA_ = rA;
        boundB_ = rB;
    }
    return true;
}

void ConstraintJoint::PostStep(float) {
    if (!constraint_ || !feedback_) return;
    Vector3 f = FromBt(feedback_->m_appliedForceBodyA);
    // the solver reports torque about the body's centre; the joint carries it at its anchor
    Vector3 lever = WorldAnchor() - FromBt(boundA_->getCenterOfMassPosition());
    // A force of (0, 10, 0) at a lever of (2, 0, 0) makes a torque of 20 about z at the centre;
    // taking it off leaves 0 at the anchor.
    Vector3 t = FromBt(feedback_->m_appliedTorqueBodyA) - Vector3::Cross(lever, f);
    currentForce_ = f;
    currentTorque_ = t;
    if (f.magnitude() > breakForce || t.magnitude() > breakTorque) broken = true;
}

std::unique_ptr<btTypedConstraint> FixedJoint::Make(btRigidBody& a, btRigidBody& b, const void* inA,
                                                    const void* inB) {
    return std::make_unique<btFixedConstraint>(a, b, *static_cast<const btTransform*>(inA),
                                               *static_cast<const btTransform*>(inB));
}

// An axis near vertical would be almost parallel to up, which gives AxisFrame no usable x, so
// forward is used there.
Vector3 HingeJoint::SecondaryAxis() const {
    return std::abs(axis.normalized().y) < 0.9f ? Vector3::up() : Vector3::forward();
}

std::unique_ptr<btTypedConstraint> HingeJoint::Make(btRigidBody& a, btRigidBody& b, const void* inA,
                                                    const void* inB) {
    auto h = std::make_unique<btHingeConstraint>(a, b, *static_cast<const btTransform*>(inA),
                                                 *static_cast<const btTransform*>(inB));
    if (useLimits) {
        // Sorted because Bullet reads a lower limit above the upper one as no limit: 30 and -10
        // become -10 to 30.
        float lo = std::min(minAngle, maxAngle), hi = std::max(minAngle, maxAngle);
        h->setLimit(lo * Mathf::Deg2Rad, hi * Mathf::Deg2Rad);
    }
    return h;
}

// Both frames coincide when the constraint is built, so a rebuilt hinge counts from 0 again.
float HingeJoint::angle() const {
    auto* h = static_cast<btHingeConstraint*>(constraint());
    if (!h) return 0;
    return h->getHingeAngle() * Mathf::Rad2Deg;
}

std::unique_ptr<btTypedConstraint> CharacterJoint::Make(btRigidBody& a, btRigidBody& b, const void* inA,
                                                        const void* inB) {
    // Bullet twists about the frame's x axis: turn our z-along-the-bone frame onto it
    btTransform toX(btMatrix3x3(0, 1, 0, 0, 0, 1, 1, 0, 0));
    // The turn puts the old z on x, the old x on y and the old y on z. swingAxis thus becomes
    // Bullet's y, which is why swingLimit1 is passed as the second span below.
    btTransform fa = *static_cast<const btTransform*>(inA) * toX;
    btTransform fb = *static_cast<const btTransform*>(inB) * toX;
    auto c = std::make_unique<btConeTwistConstraint>(a, b, fa, fb);
    // swing span 1 turns about the frame's z (our swing axis), span 2 about its y
    c->setLimit(swingLimit2 * Mathf::Deg2Rad, swingLimit1 * Mathf::Deg2Rad, twistLimit * Mathf::Deg2Rad);
    return c;
}

} // namespace engine
