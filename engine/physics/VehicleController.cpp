/*
 * Runs a Bullet raycast vehicle on top of a Rigidbody. Before the Bullet step, VehiclePreStep
 * turns the controller's inputs into engine force, brake, steering and either downforce or air
 * levelling; afterwards VehiclePostStep copies contact, spin and pose back to the wheel colliders
 * and models. VehicleState holds the Bullet objects, which Build makes on the first pre-step that
 * finds a dynamic body and wheels, and which DetachVehicle drops when that body changes or turns
 * kinematic. Its per-wheel arrays share their index with the controller's wheels list.
 */
#include "engine/physics/VehicleController.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Physics.h"
#include "engine/physics/VehicleHooks.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>

namespace engine {
namespace physics_detail {

namespace {

/// Wheel rays hit solid colliders the body collides with, never the body itself.
struct WheelRaycaster : btVehicleRaycaster {
    btCollisionWorld* world;
    const Rigidbody* chassis;
    uint32_t mask = ~0u;

    WheelRaycaster(btCollisionWorld* w, const Rigidbody* c) : world(w), chassis(c) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Ray : btCollisionWorld::ClosestRayResultCallback {
            const Rigidbody* chassis;
            uint32_t mask;
            Ray(const btVector3& f, const btVector3& t, const Rigidbody* c, uint32_t m)
                : ClosestRayResultCallback(f, t), chassis(c), mask(m) {}
            // Does the exact test here for shapes AnalyticRay can handle, records a hit and
            // returns false so that Bullet does not test the object again. True is returned only
            // when AnalyticRay declines and Bullet must do the work.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                Body* b = BodyOf(o);
                if (!b || b->trigger() || b->rigidbody == chassis || !(b->layerBits & mask)) return false;
                bool hit;
                btScalar f;
                btVector3 n;
                if (!AnalyticRay(o, m_rayFromWorld, m_rayToWorld, hit, f, n)) return true;
                // Only a nearer hit replaces the stored one: after 0.7, a hit at 0.4 is taken and
                // one at 0.8 ignored.
                if (hit && f < m_closestHitFraction) {
                    // Bullet declares this callback const, yet the hit has to be stored in it.
                    auto* self = const_cast<Ray*>(this);
                    self->m_closestHitFraction = f;
                    self->m_collisionObject = o;
                    self->m_hitNormalWorld = n;
                    self->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, f);
                }
                return false;
            }
        } ray(from, to, chassis, mask);
        world->rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        // the vehicle reads the ground's velocity; static ground stands for the fixed body
        auto* body = btRigidBody::upcast(const_cast<btCollisionObject*>(ray.m_collisionObject));
        return body ? body : &btTypedConstraint::getFixedBody();
    }
};

// Lands on the target instead of overshooting: with step 3, going from 10 to 12 gives 12, and from
// 10 to 20 gives 13.
float MoveTowards(float cur, float target, float step) {
    if (std::fabs(target - cur) <= step) return target;
    return cur + (target > cur ? step : -step);
}

} // namespace

// The chassis and world pointers are borrowed. The raycaster is declared before the vehicle so
// that it is destroyed after it, since the vehicle keeps a raw pointer to it.
struct VehicleState {
    btRigidBody* chassis = nullptr;
    btDynamicsWorld* world = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<float> spinDegrees;
    std::vector<bool> wasGrounded;
    std::vector<float> lastSuspension;
    // Rotation of each wheel model relative to the vehicle at build time; steering and spin are
    // applied on top of it.
    std::vector<Quaternion> modelRest;
    float steerDegrees = 0;
};

void DetachVehicle(PhysicsWorld&, VehicleController* v) {
    VehicleState* s = v->state_.get();
    if (!s) return;
    // The world keeps a raw pointer to the action, so it must be removed before the vehicle is
    // freed.
    if (s->vehicle && s->world) s->world->removeAction(s->vehicle.get());
    s->vehicle.reset();
    s->raycaster.reset();
    s->chassis = nullptr;
    s->world = nullptr;
    // Clears the contact flags, which no post-step will update while there is no vehicle.
    for (auto& w : v->wheels)
        if (w.collider) w.collider->grounded_ = false;
}

// Matches by Bullet pointer, so it has to be called while the Rigidbody still refers to the body
// being removed.
void BodyGone(PhysicsWorld& world, VehicleController* v, Rigidbody* rb) {
    if (v->state_ && v->state_->chassis && rb->bullet() == v->state_->chassis) DetachVehicle(world, v);
}

namespace {

// On false s.vehicle stays empty, so the next pre-step tries again.
bool Build(PhysicsWorld& world, VehicleController* v, VehicleState& s) {
    Rigidbody* rb = v->rigidbody();
    if (!rb || !rb->bullet() || rb->isKinematic()) return false;
    const VehicleDef& def = v->def;
    if (v->wheels.empty()) {
        for (auto* wc : v->gameObject()->GetComponentsInChildren<WheelCollider>()) {
            VehicleController::Wheel w;
            w.collider = wc;
            // When no wheels were set up, those ahead of the vehicle's origin steer: local z of
            // 1.3 steers, -1.2 does not.
            w.steer = v->transform()->InverseTransformPoint(wc->transform()->position()).z > 0;
            v->wheels.push_back(w);
        }
    }
    if (v->wheels.empty()) return false;
    rb->SetMass(def.mass);
    rb->SetCenterOfMass(def.centerOfMass);
    // Fetched only after the mass and centre of mass are set, because the latter goes through
    // PhysicsWorld; hence the second null check.
    btRigidBody* chassis = rb->bullet();
    if (!chassis) return false;
    // Engine, brake and steering calls only set wheel values and do not wake a body, so the
    // chassis must not fall asleep.
    chassis->setActivationState(DISABLE_DEACTIVATION);

    s.chassis = chassis;
    s.world = world.bullet();
    s.raycaster = std::make_unique<WheelRaycaster>(world.bullet(), rb);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = def.suspensionStiffness;
    tuning.m_suspensionCompression = def.suspensionCompression;
    tuning.m_suspensionDamping = def.suspensionRelaxation;
    // Bullet takes the travel in centimetres: 0.3 m becomes 30.
    tuning.m_maxSuspensionTravelCm = def.maxSuspensionTravel * 100;
    tuning.m_frictionSlip = def.grip;
    tuning.m_maxSuspensionForce = def.maxSuspensionForce;
    s.vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, s.raycaster.get());
    // Axis indices for right, up and forward: x, y and z.
    s.vehicle->setCoordinateSystem(0, 1, 2);

    Transform* t = v->transform();
    Quaternion inv = Quaternion::Inverse(t->rotation());
    s.spinDegrees.assign(v->wheels.size(), 0);
    s.wasGrounded.assign(v->wheels.size(), true);
    s.lastSuspension.assign(v->wheels.size(), def.suspensionRestLength);
    s.modelRest.clear();
    for (auto& w : v->wheels) {
        WheelCollider* wc = w.collider.get();
        // A wheel whose collider is gone still gets an entry, with a default centre and radius, so
        // that the indices stay aligned.
        Vector3 centre = wc ? inv * (wc->transform()->position() - t->position()) : Vector3{};
        float radius = wc ? wc->radius : 0.4f;
        // chassis space is the body's centre-of-mass frame; the ray starts above the wheel
        Vector3 mount = centre - rb->centerOfMass() + Vector3::up() * def.suspensionRestLength;
        // With the wheel centre at y -0.2, the centre of mass at -0.5 and a rest length of 0.3,
        // the mount is at 0.6. The ray points down and the wheel centre hangs at its original
        // place when the suspension is at rest length.
        btWheelInfo& info = s.vehicle->addWheel(ToBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                def.suspensionRestLength, radius, tuning, w.steer);
        // Roll influence is not part of the tuning struct, so it is set on the wheel itself.
        info.m_rollInfluence = def.rollInfluence;
        info.m_wheelsDampingCompression = def.suspensionCompression;
        info.m_wheelsDampingRelaxation = def.suspensionRelaxation;
        s.modelRest.push_back(w.model ? Quaternion::Inverse(t->rotation()) * w.model->rotation() : Quaternion{});
    }
    s.raycaster->mask = Physics::CollisionMask(v->gameObject()->layer);
    s.world->addAction(s.vehicle.get());
    return true;
}

} // namespace

void VehiclePreStep(PhysicsWorld& world, VehicleController* v, float dt) {
    if (!v->isActiveAndEnabled()) return;
    VehicleState& s = *v->state_;
    Rigidbody* rb = v->rigidbody();
    // The Bullet vehicle is bound to one body; if that was replaced or became kinematic, the old
    // vehicle goes before Build is tried again.
    if (s.vehicle && (!rb || rb->bullet() != s.chassis || rb->isKinematic())) DetachVehicle(world, v);
    if (!s.vehicle && !Build(world, v, s)) return;
    const VehicleDef& def = v->def;
    // Read again each step so that a changed layer reaches the wheel rays.
    s.raycaster->mask = Physics::CollisionMask(v->gameObject()->layer);

    // Non-finite inputs count as zero, so they cannot spread into the body's forces.
    float throttle = std::isfinite(v->throttleInput) ? Mathf::Clamp(v->throttleInput, -1.0f, 1.0f) : 0.0f;
    float steer = std::isfinite(v->steerInput) ? Mathf::Clamp(v->steerInput, -1.0f, 1.0f) : 0.0f;
    float brake = std::isfinite(v->brakeInput) ? Mathf::Clamp01(v->brakeInput) : 0.0f;
    float maxSpeed = std::isfinite(v->maxForwardSpeed) ? std::max(0.0f, v->maxForwardSpeed) : 0.0f;
    float speed = v->forwardSpeed();

    float force = 0;
    if (throttle > 0 && speed < maxSpeed) {
        float t = maxSpeed > 0 ? Mathf::Clamp01(speed / maxSpeed) : 1.0f;
        // Force fades with speed: at 10 of 20 m/s and a forceAtMaxSpeed of 0.2 the factor is 0.6.
        // Rolling backwards clamps t to 0 and gives full force.
        force = throttle * def.engineForce * Mathf::Lerp(1.0f, def.forceAtMaxSpeed, t);
    } else if (throttle < 0 && speed > -def.maxReverseSpeed) {
        force = throttle * def.reverseForce;
    }
    float brakeShare = brake;
    // Without throttle the coast brake acts as a minimum; a stronger brake input is kept.
    if (std::fabs(throttle) < 0.01f && brake < def.coastBrake) brakeShare = def.coastBrake;

    int driven = 0;
    for (auto& w : v->wheels) driven += w.drive;
    int n = static_cast<int>(v->wheels.size());
    // The steering range narrows with speed: 30 degrees at rest and 10 at top speed give 20 at
    // half speed.
    float range = Mathf::Lerp(def.maxSteerAngle, def.steerAngleAtMaxSpeed,
                              maxSpeed > 0 ? Mathf::Clamp01(std::fabs(speed) / maxSpeed) : 0.0f);
    s.steerDegrees = MoveTowards(s.steerDegrees, steer * range, def.steerSpeed * dt);
    // the brake is an impulse cap per wheel and step in Bullet's vehicle
    float brakeImpulse = brakeShare * def.brakeForce / static_cast<float>(n) * dt;
    // Engine force is split among driven wheels, the brake among all of them: 6000 N over 4 wheels
    // in a 0.02 s step is an impulse of 30 each.
    for (int i = 0; i < n; ++i) {
        const auto& w = v->wheels[static_cast<size_t>(i)];
        s.vehicle->applyEngineForce(w.drive && driven > 0 ? force / static_cast<float>(driven) : 0.0f, i);
        s.vehicle->setBrake(brakeImpulse, i);
        s.vehicle->setSteeringValue(w.steer ? s.steerDegrees * Mathf::Deg2Rad : 0.0f, i);
    }

    int grounded = v->GroundedWheelCount();
    btRigidBody* r = s.chassis;
    if (grounded > 0) {
        btVector3 up = r->getWorldTransform().getBasis().getColumn(1);
        // Pushes along the chassis' own down axis and grows with the square of speed: twice as
        // fast means four times the force, also in reverse.
        r->applyCentralForce(-up * (def.downforce * speed * speed));
    } else if (def.airLeveling > 0) {
        // in the air, ease pitch and roll back toward level so that jumps land on the wheels
        btVector3 up = r->getWorldTransform().getBasis().getColumn(1);
        btVector3 axis = up.cross(btVector3(0, 1, 0));
        btVector3 w = r->getAngularVelocity();
        btVector3 yaw = btVector3(0, w.y(), 0);
        btVector3 tilt = w - yaw;
        // The cross product is the axis that turns the chassis upright and shrinks to zero as it
        // levels. Yaw is kept while pitch and roll rates are damped: airLeveling 2 with a 0.02 s
        // step keeps 96% of them. The max stops a large product from reversing the tilt.
        r->setAngularVelocity(yaw + tilt * std::max(0.0f, 1.0f - def.airLeveling * dt) +
                              axis * (def.airLeveling * dt));
    }
}

void VehiclePostStep(PhysicsWorld&, VehicleController* v, float dt) {
    VehicleState& s = *v->state_;
    if (!s.vehicle) return;
    Transform* t = v->transform();
    // The wheels list can change after Build, so only indices present on both sides are visited.
    int n = std::min(static_cast<int>(v->wheels.size()), s.vehicle->getNumWheels());
    for (int i = 0; i < n; ++i) {
        auto& w = v->wheels[static_cast<size_t>(i)];
        btWheelInfo& info = s.vehicle->getWheelInfo(i);
        bool grounded = info.m_raycastInfo.m_isInContact;
        float suspension = info.m_raycastInfo.m_suspensionLength;
        float forward = Vector3::Dot(v->rigidbody()->velocity(), t->forward());
        // Spin follows the chassis' forward speed, not wheel slip: 10 m/s on a 0.4 m radius is 25
        // rad/s, or about 28.6 degrees in 0.02 s. The 0.05 floor avoids dividing by a tiny radius.
        s.spinDegrees[static_cast<size_t>(i)] += forward / std::max(info.m_wheelsRadius, 0.05f) * dt * Mathf::Rad2Deg;
        if (WheelCollider* wc = w.collider.get()) {
            wc->grounded_ = grounded;
            wc->contact_ = grounded ? FromBt(info.m_raycastInfo.m_contactPointWS) : Vector3{};
            wc->rpm_ = forward / (2 * Mathf::PI * std::max(info.m_wheelsRadius, 0.05f)) * 60;
        }
        // Compression speed in m/s, positive while the spring shortens: from 0.30 to 0.26 m in
        // 0.02 s is 2, which passes the 1.5 threshold and reports a strength of 0.33.
        float squeeze = (s.lastSuspension[static_cast<size_t>(i)] - suspension) / std::max(dt, 1e-4f);
        bool landed = grounded && !s.wasGrounded[static_cast<size_t>(i)];
        if (v->wheelBump && grounded && (landed || squeeze > 1.5f))
            v->wheelBump(FromBt(info.m_raycastInfo.m_contactPointWS), Mathf::Clamp01(std::fabs(squeeze) / 6.0f));
        // Stored only after the bump test, which compares against the previous step. Build starts
        // this as true, so a new vehicle reports no landing on its first step.
        s.wasGrounded[static_cast<size_t>(i)] = grounded;
        s.lastSuspension[static_cast<size_t>(i)] = suspension;
        if (Transform* model = w.model.get()) {
            // False makes Bullet use the chassis' actual pose rather than the interpolated one.
            s.vehicle->updateWheelTransform(i, false);
            Vector3 centre = FromBt(info.m_worldTransform.getOrigin());
            // Applied from right to left: rest pose, spin about the axle, steering about up, then
            // the chassis rotation. Swapping steer and spin would make the steering axis roll with
            // the wheel.
            Quaternion turn = Quaternion::AngleAxis(w.steer ? s.steerDegrees : 0.0f, Vector3::up()) *
                              Quaternion::AngleAxis(s.spinDegrees[static_cast<size_t>(i)], Vector3::right());
            model->SetPositionAndRotation(centre, t->rotation() * turn * s.modelRest[static_cast<size_t>(i)]);
        }
    }
}

} // namespace physics_detail

VehicleController::VehicleController(const VehicleDef& d)
    : def(d), state_(std::make_unique<physics_detail::VehicleState>()) {}

// Defined here because destroying state_ needs the complete VehicleState type.
VehicleController::~VehicleController() = default;

Rigidbody* VehicleController::rigidbody() const {
    // asked for many times a step: components are only ever appended and a removal once
    // asked for is final, so a live body found before is still the first on the object
    if (Rigidbody* rb = rigidbody_.get(); rb && !rb->IsDestroyPending()) return rb;
    rigidbody_ = GetComponent<Rigidbody>();
    return rigidbody_.get();
}

void VehicleController::Awake() {
    // An existing Rigidbody is kept, though Build later overrides its mass and centre of mass.
    if (!GetComponent<Rigidbody>()) gameObject()->AddComponent<Rigidbody>(RigidbodyDef{.mass = def.mass});
}

void VehicleController::OnEnable() {
    if (gameObject()->isTemplate()) return;
    // Only registers; the Bullet vehicle is made by a later pre-step, once the body exists.
    Runtime::Get().System<PhysicsWorld>().AddVehicle(this);
}

void VehicleController::OnDisable() {
    if (!Runtime::Exists()) return;
    if (auto* w = Runtime::Get().FindSystem<PhysicsWorld>()) w->RemoveVehicle(this);
}

int VehicleController::GroundedWheelCount() const {
    int n = 0;
    for (auto& w : wheels) n += w.IsGrounded();
    return n;
}

// Signed: negative when rolling backwards, and 0 without a Rigidbody.
float VehicleController::forwardSpeed() const {
    Rigidbody* rb = rigidbody();
    return rb ? Vector3::Dot(rb->velocity(), transform()->forward()) : 0.0f;
}

} // namespace engine
