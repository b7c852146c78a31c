/*
 * Passes a component's mass, velocity, force and pose calls on to the Bullet body reached through
 * body_, while def_ keeps the settings independently of that body. Setters of numeric values
 * screen out non-finite input through Accept, store the value, then either write to Bullet
 * directly or have PhysicsWorld reapply the definition through ApplyDef. Without a Bullet body,
 * getters fall back on stored velocities or the Transform, and forces are dropped. Moves of a
 * kinematic body are only recorded here as targets for the physics step.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

namespace engine {
namespace {
PhysicsWorld* WorldIfAny() { return Runtime::Exists() ? Runtime::Get().FindSystem<PhysicsWorld>() : nullptr; }
bool Finite(float f) { return std::isfinite(f); }
} // namespace

// Unusable values are replaced here rather than refused: a mass of NaN, 0 or less becomes 1 kg,
// bad drag becomes 0 and bad angular drag 0.05.
Rigidbody::Rigidbody(const RigidbodyDef& def) : def_(def) {
    if (!Finite(def_.mass) || def_.mass <= 0) def_.mass = 1;
    if (!Finite(def_.drag) || def_.drag < 0) def_.drag = 0;
    if (!Finite(def_.angularDrag) || def_.angularDrag < 0) def_.angularDrag = 0.05f;
}

Rigidbody::~Rigidbody() = default;

// One flag serves all checks, so a refused velocity also silences the log for a force refused
// later. Callers must return on false before storing anything.
bool Rigidbody::Accept(bool ok, const char* what) {
    if (ok) return true;
    if (!refusedLogged_) {
        refusedLogged_ = true;
        Log::Warning("Rigidbody '{}' refused a non-finite {}; it keeps its last valid state", GetName(), what);
    }
    return false;
}

btRigidBody* Rigidbody::bullet() const { return body_ ? body_->rigid() : nullptr; }

void Rigidbody::OnEnable() {
    if (gameObject()->isTemplate()) return;
    Runtime::Get().System<PhysicsWorld>().AddRigidbody(this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = WorldIfAny()) w->RemoveRigidbody(this);
}

// Setters write def_ first, because the world is handed only this pointer and no new value.
void Rigidbody::ApplyDef() {
    if (!body_) return;
    if (PhysicsWorld* w = WorldIfAny()) w->RigidbodyChanged(this);
}

void Rigidbody::SetMass(float kg) {
    if (!Accept(Finite(kg), "mass")) return;
    if (kg <= 0) {
        Log::Warning("Rigidbody '{}': mass must be above 0 (got {})", GetName(), kg);
        return;
    }
    def_.mass = kg;
    if (btRigidBody* r = bullet(); r && !def_.isKinematic) {
        btVector3 inertia(0, 0, 0);
        // An empty shape has no volume to derive inertia from, so each axis gets a tenth of the
        // mass: 5 kg gives 0.5.
        if (r->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) inertia = btVector3(1, 1, 1) * (0.1f * kg);
        else r->getCollisionShape()->calculateLocalInertia(kg, inertia);
        r->setMassProps(kg, inertia);
        // setMassProps changes only the local inertia; without this the world-space tensor would
        // stay that of the old mass until it is next recomputed.
        r->updateInertiaTensor();
    }
}

void Rigidbody::SetDrag(float d) {
    if (!Accept(Finite(d), "drag")) return;
    def_.drag = std::max(0.0f, d);
    ApplyDef();
}

void Rigidbody::SetAngularDrag(float d) {
    if (!Accept(Finite(d), "angular drag")) return;
    def_.angularDrag = std::max(0.0f, d);
    ApplyDef();
}

void Rigidbody::SetUseGravity(bool on) {
    if (def_.useGravity == on) return;
    def_.useGravity = on;
    ApplyDef();
}

void Rigidbody::SetIsKinematic(bool on) {
    if (def_.isKinematic == on) return;
    def_.isKinematic = on;
    // Velocities and pending move targets are dropped before the world is told, so neither old
    // motion nor a stale target survives the switch.
    velocity_ = angularVelocity_ = {};
    hasMoveTarget_ = hasMoveRotation_ = false;
    if (btRigidBody* r = bullet()) {
        r->setLinearVelocity(btVector3(0, 0, 0));
        r->setAngularVelocity(btVector3(0, 0, 0));
    }
    ApplyDef();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    def_.constraints = c;
    ApplyDef();
}

Vector3 Rigidbody::velocity() const {
    btRigidBody* r = bullet();
    return r ? FromBt(r->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!Accept(v.IsFinite(), "velocity")) return;
    velocity_ = v;
    if (btRigidBody* r = bullet(); r && !def_.isKinematic) {
        // The linear factor removes motion along locked axes: a factor of (1, 0, 1) turns (3, 4,
        // 5) into (3, 0, 5). Setting zero does not wake a sleeping body.
        r->setLinearVelocity(ToBt(v) * r->getLinearFactor());
        if (v.sqrMagnitude() > 0) r->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    btRigidBody* r = bullet();
    return r ? FromBt(r->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!Accept(w.IsFinite(), "angular velocity")) return;
    angularVelocity_ = w;
    if (btRigidBody* r = bullet(); r && !def_.isKinematic) {
        r->setAngularVelocity(ToBt(w) * r->getAngularFactor());
        if (w.sqrMagnitude() > 0) r->activate(true);
    }
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    btRigidBody* r = bullet();
    if (!r) return velocity_;
    // Bullet takes the point relative to the centre of mass and adds the spin's share at that
    // offset to the linear velocity.
    return FromBt(r->getVelocityInLocalPoint(ToBt(worldPoint) - r->getCenterOfMassPosition()));
}

Vector3 Rigidbody::centerOfMass() const { return center_; }

void Rigidbody::SetCenterOfMass(Vector3 local) {
    if (!Accept(local.IsFinite(), "centre of mass")) return;
    customCenter_ = true;
    center_ = local;
    ApplyDef();
}

void Rigidbody::ResetCenterOfMass() {
    // Only the flag is cleared here; center_ still holds the custom offset until it is written
    // again.
    customCenter_ = false;
    ApplyDef();
}

void Rigidbody::RefreshIdlePose() {
    btRigidBody* r = bullet();
    if (!r || body_->inWorld) return;
    Transform* t = transform();
    // Bullet's frame sits at the centre of mass, so the local offset is rotated and added. A
    // non-finite origin is skipped and the body keeps its last pose.
    btTransform frame = ToBt(t->position() + t->rotation() * center_, t->rotation());
    const btVector3& o = frame.getOrigin();
    if (std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z())) r->setWorldTransform(frame);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* r = bullet(); r && body_->inWorld) return FromBt(r->getCenterOfMassPosition());
    return transform()->position() + transform()->rotation() * center_;
}

Vector3 Rigidbody::position() const {
    btRigidBody* r = bullet();
    if (!r || !body_->inWorld) return transform()->position();
    const btTransform& t = r->getWorldTransform();
    // Undoes the centre-of-mass offset: a Bullet origin of (0, 2, 0) with an offset of (0, 0.5, 0)
    // and no rotation gives (0, 1.5, 0).
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * center_;
}

Quaternion Rigidbody::rotation() const {
    btRigidBody* r = bullet();
    return r && body_->inWorld ? FromBt(r->getWorldTransform().getRotation()) : transform()->rotation();
}

void Rigidbody::MovePosition(Vector3 p) {
    if (!Accept(p.IsFinite(), "position")) return;
    if (def_.isKinematic && body_) {
        movePosition_ = p;
        hasMoveTarget_ = true;
        return;
    }
    transform()->SetPosition(p);
}

void Rigidbody::MoveRotation(Quaternion q) {
    // A quaternion of almost zero length cannot be normalised, so it is refused as well; the bound
    // applies to the squared length.
    if (!Accept(q.IsFinite() && Quaternion::Dot(q, q) > 1e-12f, "rotation")) return;
    if (def_.isKinematic && body_) {
        moveRotation_ = q.normalized();
        hasMoveRotation_ = true;
        return;
    }
    transform()->SetRotation(q);
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    if (!Accept(f.IsFinite(), "force")) return;
    btRigidBody* r = bullet();
    if (!r || def_.isKinematic) return;
    btVector3 v = ToBt(f);
    switch (mode) {
    case ForceMode::Force: r->applyCentralForce(v); break;
    // Bullet divides force by mass, so multiplying first cancels it: 2 m/s² on 10 kg is applied as
    // 20 N.
    case ForceMode::Acceleration: r->applyCentralForce(v * def_.mass); break;
    case ForceMode::Impulse: r->applyCentralImpulse(v); break;
    case ForceMode::VelocityChange: r->setLinearVelocity(r->getLinearVelocity() + v * r->getLinearFactor()); break;
    }
    // Bullet's apply calls do not wake a body, and a sleeping one would not move.
    r->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    if (!Accept(t.IsFinite(), "torque")) return;
    btRigidBody* r = bullet();
    if (!r || def_.isKinematic) return;
    btVector3 v = ToBt(t);
    switch (mode) {
    case ForceMode::Force: r->applyTorque(v); break;
    case ForceMode::Impulse: r->applyTorqueImpulse(v); break;
    case ForceMode::Acceleration:
        // Goes straight into the angular velocity, so inertia plays no part: 10 rad/s² with a 0.02
        // s step adds 0.2 rad/s.
        r->setAngularVelocity(r->getAngularVelocity() + v * r->getAngularFactor() * Time::fixedDeltaTime);
        break;
    case ForceMode::VelocityChange: r->setAngularVelocity(r->getAngularVelocity() + v * r->getAngularFactor()); break;
    }
    r->activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 p, ForceMode mode) {
    if (!Accept(f.IsFinite() && p.IsFinite(), "force")) return;
    btRigidBody* r = bullet();
    if (!r || def_.isKinematic) return;
    // Bullet expects the lever arm from the centre of mass, not a world point.
    btVector3 rel = ToBt(p) - r->getCenterOfMassPosition();
    btVector3 v = ToBt(f);
    switch (mode) {
    case ForceMode::Force: r->applyForce(v, rel); break;
    case ForceMode::Acceleration: r->applyForce(v * def_.mass, rel); break;
    case ForceMode::Impulse: r->applyImpulse(v, rel); break;
    case ForceMode::VelocityChange: r->applyImpulse(v * def_.mass, rel); break;
    }
    r->activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier, ForceMode mode) {
    if (!Accept(std::isfinite(force) && position.IsFinite() && std::isfinite(radius) && std::isfinite(upwardsModifier),
                "explosion force"))
        return;
    Vector3 com = worldCenterOfMass();
    float distance = (com - position).magnitude();
    float share = 1;
    if (radius > 0) {
        if (distance >= radius) return;
        // With radius 10 and distance 4 the share is 0.6, so a force of 100 pushes with 60. The
        // distance is to the true centre; only the direction uses the lowered point.
        share = 1 - distance / radius;
    }
    Vector3 from = position - Vector3::up() * upwardsModifier;
    Vector3 dir = (com - from).normalized();
    if (dir == Vector3{}) dir = Vector3::up(); // at the very centre: straight up
    AddForce(dir * (force * share), mode);
}

void Rigidbody::Sleep() {
    btRigidBody* r = bullet();
    if (!r) return;
    r->setLinearVelocity(btVector3(0, 0, 0));
    r->setAngularVelocity(btVector3(0, 0, 0));
    r->clearForces();
    // A body with DISABLE_DEACTIVATION, such as a vehicle chassis, is stopped but not put to
    // sleep, so IsSleeping stays false for it.
    if (r->getActivationState() != DISABLE_DEACTIVATION) r->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* r = bullet();
    return r && r->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* r = bullet()) r->activate(true);
}

} // namespace engine
