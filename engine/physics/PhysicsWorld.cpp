#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/CapsuleBox.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleHooks.h"

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cassert>
#include <cmath>

// Sections: Bullet set-up | bodies and colliders | the step | events
// (queries: PhysicsQueries.cpp)

namespace engine {
using physics_detail::Body;
using physics_detail::BodyOf;

namespace physics_detail {

bool Body::dynamic() const { return kind == Kind::Rigid && rigidbody && !rigidbody->isKinematic(); }

bool AnalyticRay(const btCollisionObject* o, const btVector3& from, const btVector3& to, bool& hit, btScalar& fraction,
                 btVector3& normal) {
    const btCollisionShape* shape = o->getCollisionShape();
    int type = shape->getShapeType();
    hit = false;
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
        btVector3 c = o->getWorldTransform().getOrigin();
        btVector3 d = to - from, m = from - c;
        btScalar a = d.length2(), b = m.dot(d), k = m.length2() - r * r;
        if (k <= 0 || a <= 0) return true; // starts inside: not a hit
        btScalar disc = b * b - a * k;
        if (disc < 0 || b > 0) return true;
        btScalar t = (-b - std::sqrt(disc)) / a;
        if (t < 0 || t > 1) return true;
        hit = true;
        fraction = t;
        normal = (m + d * t).normalized();
        return true;
    }
    if (type != BOX_SHAPE_PROXYTYPE) return false;
    btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform& w = o->getWorldTransform();
    btVector3 p = w.invXform(from), q = w.invXform(to);
    btVector3 d = q - p;
    btScalar tEnter = -BT_LARGE_FLOAT, tExit = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < SIMD_EPSILON) {
            if (p[i] < -half[i] || p[i] > half[i]) return true;
            continue;
        }
        btScalar t0 = (-half[i] - p[i]) / d[i], t1 = (half[i] - p[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tEnter) {
            tEnter = t0;
            axis = i;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return true;
    }
    if (axis < 0 || tEnter < 0 || tEnter > 1) return true; // inside at the start, or out of reach
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    hit = true;
    fraction = tEnter;
    normal = w.getBasis() * n;
    return true;
}

namespace {
/// Pairs are found by the broadphase; this decides which may touch at all.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Body* a = BodyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        Body* b = BodyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        if (a->rigidbody && a->rigidbody == b->rigidbody) return false;
        if (!(a->collideBits & b->layerBits) || !(b->collideBits & a->layerBits)) return false;
        if (a->trigger() || b->trigger()) return a->moves() || b->moves();
        return a->dynamic() || b->dynamic();
    }
};

/// Children of one compound body may sit on different layers (a vehicle's parts).
bool ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const Collider*>(s0->getUserPointer());
    auto* b = static_cast<const Collider*>(s1->getUserPointer());
    if (!a || !b) return true;
    return (Physics::CollisionMask(a->cachedLayer) >> b->cachedLayer) & 1u;
}
} // namespace

/// Bullet's world, with its per-body passes limited to the bodies they change: it damps
/// and predicts every body, asleep or not, and works out a swept motion for every awake
/// body even when none asks for continuous collision. A sleeping body has no velocity
/// (Bullet clears it each step) and its predicted pose is only read while it is awake.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            body->applyDamping(dt);
            body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
        }
    }
    void createPredictiveContacts(btScalar dt) override {
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getCcdSquareMotionThreshold() != 0) createPredictiveContactsInternal(&body, 1, dt);
            else body->setHitFraction(1);
        }
    }
};

struct Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    // Colliders that can touch nothing (their layer collides with no layer: a living
    // body's bones) only answer queries. They live in a world of their own that is never
    // stepped, so moving them costs a tree update and never a search for pairs.
    btCollisionDispatcher queryDispatcher{&config};
    btDbvtBroadphase queryBroadphase;
    btCollisionWorld queryWorld{&queryDispatcher, &queryBroadphase, &config};

    Bullet() {
        UseCapsuleBoxContacts(dispatcher);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // static and resting objects keep their boxes; the world updates those that move
        world.setForceUpdateAllAabbs(false);
        queryWorld.setForceUpdateAllAabbs(false);
        queryBroadphase.m_deferedcollide = true;
        gCompoundChildShapePairCallback = ChildShapesMayTouch;
        gCompoundCompoundChildShapePairCallback = ChildShapesMayTouch;
    }
};

} // namespace physics_detail

namespace {

constexpr float kContactSlop = 0.01f;

/// Bullet damps by (1 - d)^dt; the engine's drag shrinks velocity by 1 / (1 + drag dt)
/// per step. Match the two at the fixed step.
float BulletDamping(float drag) {
    if (drag <= 0) return 0;
    float dt = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f;
    float keep = std::pow(1.0f + drag * dt, -1.0f / dt);
    return Mathf::Clamp(1.0f - keep, 0.0f, 1.0f);
}

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

/// world frame of a collider's shape: its centre and its object's rotation
btTransform ColliderFrame(const Collider* c) {
    Transform* t = c->transform();
    return ToBt(t->TransformPoint(c->center()), t->rotation());
}

/// world frame of a rigid body in Bullet: its centre of mass
btTransform BodyFrame(const Rigidbody* rb, Vector3 objPos, Quaternion objRot) {
    return ToBt(objPos + objRot * rb->centerOfMass(), objRot);
}

bool FrameFinite(const btTransform& t) {
    // a basis made from a quaternion is finite exactly when its rotation is, and reading
    // the nine entries is far cheaper than taking the rotation out of them; x * 0 is zero
    // for every finite x and NaN for an infinity or a NaN, so the sum of the products is
    // zero exactly when all twelve numbers are finite
    const btVector3& o = t.getOrigin();
    const btMatrix3x3& m = t.getBasis();
    btScalar zero = o.x() * 0 + o.y() * 0 + o.z() * 0;
    for (int i = 0; i < 3; ++i) zero += m[i].x() * 0 + m[i].y() * 0 + m[i].z() * 0;
    return zero == 0;
}

/// the nearest enabled Rigidbody at or above `t` that the world knows
Rigidbody* OwningRigidbody(Transform* t) {
    for (; t; t = t->parent())
        for (auto& comp : t->gameObject()->components())
            if (auto rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->body() && !rb->IsDestroyPending()) return rb;
    return nullptr;
}

bool SameFrame(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f && a.getBasis() == b.getBasis();
}

} // namespace

// ---- Bullet set-up ------------------------------------------------------------

struct PhysicsWorld::Contact {
    Vector3 point;
    /// from the pair's b toward its a
    Vector3 normal;
    float separation;
};

struct PhysicsWorld::Pair {
    uint64_t idA, idB;
    bool trigger;
    /// raw: a collider leaving the world ends its pairs first (ExitPairsOf)
    Collider* a;
    Collider* b;
    size_t first = 0, count = 0;
    /// velocity of b minus velocity of a at the first contact
    Vector3 relativeVelocity;
    /// the Enter went out (so an Exit is owed)
    bool entered = false;
    /// ended early: a collider left the world while events were handed out
    bool gone = false;
    bool SameKey(const Pair& o) const { return idA == o.idA && idB == o.idB && trigger == o.trigger; }
    bool operator<(const Pair& o) const {
        if (idA != o.idA) return idA < o.idA;
        if (idB != o.idB) return idB < o.idB;
        return trigger < o.trigger;
    }
};

struct PhysicsWorld::Event {
    enum Type { Enter, Stay, Exit } type;
    /// Enter and Stay: index into previous_ (the live pairs); Exit: the pair itself, with
    /// handles, as a handler may destroy a collider before the exit goes out
    size_t index;
    Pair pair;
    Ref<Collider> a, b;
};

PhysicsWorld::PhysicsWorld() : bt_(std::make_unique<physics_detail::Bullet>()) {
    gravity_ = Physics::gravity;
    bt_->world.setGravity(ToBt(gravity_));
    matrixVersion_ = Physics::matrixVersion();
    hook_ = Runtime::Get().AddHook(Phase::Physics, [this] { Step(Time::fixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld() {
    if (Runtime::Exists()) Runtime::Get().RemoveHook(hook_);
    for (Joint* j : joints_) j->Release();
    joints_.clear();
    for (auto* v : vehicles_) physics_detail::DetachVehicle(*this, v);
    vehicles_.clear();
    for (auto& b : bodies_) {
        for (Collider* c : b->colliders)
            if (c && c->body_ == b.get()) c->body_ = nullptr;
        if (b->rigidbody && b->rigidbody->body_ == b.get()) b->rigidbody->body_ = nullptr;
        RemoveFromWorld(b.get());
    }
    bodies_.clear();
}

btDiscreteDynamicsWorld* PhysicsWorld::bullet() const { return &bt_->world; }

// ---- bodies and colliders -------------------------------------------------------

Body* PhysicsWorld::NewBody() {
    // Bullet's broadphase, pair cache and object array keep the order of everything that
    // ever lived in them, and that order decides the order of the solver's work. A world
    // emptied (a scene left) starts afresh, so that a scene steps the same whatever scenes
    // came before it: a replay is built in a runtime that never saw the menu.
    if (bodies_.empty() && joints_.empty() && vehicles_.empty()) {
        if (used_) {
            bt_ = std::make_unique<physics_detail::Bullet>();
            bt_->world.setGravity(ToBt(gravity_));
            used_ = false;
        }
        // Nothing is filed under the layers as they were: a change made to them before now
        // (the scene being built sets its own) must not re-file the new bodies at the first
        // step, as it would only in a world that had looked at the layers earlier, and the
        // order of the re-filed bodies would change the solver's work.
        matrixVersion_ = Physics::matrixVersion();
        layerChanges_ = LayerNumber::changes();
    }
    bodies_.push_back(std::make_unique<Body>());
    return bodies_.back().get();
}

void PhysicsWorld::DeleteBody(Body* b) {
    RemoveFromWorld(b);
    for (Collider* c : b->colliders)
        if (c && c->body_ == b) c->body_ = nullptr;
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [b](auto& p) { return p.get() == b; });
    if (it != bodies_.end()) bodies_.erase(it);
}

void PhysicsWorld::RefreshLayers(Body* b) {
    b->layerBits = 0;
    b->collideBits = 0;
    for (Collider* c : b->colliders) {
        if (!c) continue;
        c->cachedLayer = Mathf::Clamp(c->gameObject()->layer, 0, 31);
        b->layerBits |= 1u << c->cachedLayer;
        b->collideBits |= Physics::CollisionMask(c->cachedLayer);
    }
}

void PhysicsWorld::AddToWorld(Body* b) {
    if (b->inWorld) return;
    RefreshLayers(b);
    // a kinematic body without solid colliders has nothing to do in Bullet; its triggers
    // are objects of their own
    if (b->kind == Body::Kind::Rigid && b->colliders.empty() && b->rigidbody->isKinematic()) return;
    used_ = true;
    if (auto r = b->rigid()) {
        bt_->world.addRigidBody(r);
        if (!b->rigidbody->useGravity()) r->setGravity(btVector3(0, 0, 0));
    } else if (b->collideBits == 0) {
        // touches nothing, so it makes no pairs and no events: it only answers queries
        bt_->queryWorld.addCollisionObject(b->object.get());
        b->queryOnly = true;
        ++queryOnly_;
        if (!b->trigger()) ++queryOnlySolid_;
        for (int l = 0; l < 32; ++l)
            if ((b->layerBits >> l) & 1u) ++queryLayerCounts_[l];
    } else {
        bt_->world.addCollisionObject(b->object.get());
    }
    if (!b->queryOnly)
        for (int l = 0; l < 32; ++l)
            if ((b->layerBits >> l) & 1u) layerBodies_[l].push_back(b);
    b->inWorld = true;
}

void PhysicsWorld::RemoveFromWorld(Body* b) {
    if (!b->inWorld) return;
    if (!b->queryOnly)
        for (int l = 0; l < 32; ++l)
            if ((b->layerBits >> l) & 1u) std::erase(layerBodies_[l], b);
    if (auto r = b->rigid()) {
        bt_->world.removeRigidBody(r);
    } else if (b->queryOnly) {
        bt_->queryWorld.removeCollisionObject(b->object.get());
        if (b->boxStale) {
            staleBoxes_.erase(std::find(staleBoxes_.begin(), staleBoxes_.end(), b));
            b->boxStale = false;
        }
        b->queryOnly = false;
        --queryOnly_;
        if (!b->trigger()) --queryOnlySolid_;
        for (int l = 0; l < 32; ++l)
            if ((b->layerBits >> l) & 1u) --queryLayerCounts_[l];
    } else {
        bt_->world.removeCollisionObject(b->object.get());
    }
    b->inWorld = false;
}

btCollisionWorld* PhysicsWorld::QueryWorldFor(int mask, bool triggers) {
    if (queryOnly_ == 0 || (!triggers && queryOnlySolid_ == 0)) return nullptr;
    for (int l = 0; l < 32; ++l)
        if (queryLayerCounts_[l] > 0 && ((static_cast<uint32_t>(mask) >> l) & 1u)) {
            for (Body* b : staleBoxes_) {
                bt_->queryWorld.updateSingleAabb(b->object.get());
                b->boxStale = false;
            }
            staleBoxes_.clear();
            return &bt_->queryWorld;
        }
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider* c) {
    c->registered_ = true;
    c->xform_ = c->transform();
    AttachCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    ++removals_;
    c->registered_ = false;
    DetachCollider(c);
    ExitPairsOf(c);
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    if (!c->registered_) return;
    DetachCollider(c);
    AttachCollider(c);
}

void PhysicsWorld::AttachCollider(Collider* c) {
    if (!c->registered_ || c->body_) return;
    Rigidbody* rb = OwningRigidbody(c->transform());
    if (rb && !c->isTrigger()) {
        RebuildRigid(rb->body_);
        return;
    }
    MakeStaticBody(c);
}

void PhysicsWorld::DetachCollider(Collider* c) {
    Body* b = c->body_;
    if (!b) return;
    if (b->kind == Body::Kind::Rigid) {
        c->body_ = nullptr;
        RebuildRigid(b);
    } else {
        DeleteBody(b);
    }
    c->body_ = nullptr;
    c->shape_.reset();
}

void PhysicsWorld::MakeStaticBody(Collider* c) {
    Body* b = NewBody();
    b->kind = c->isTrigger() ? Body::Kind::Trigger : Body::Kind::Static;
    b->rigidbody = OwningRigidbody(c->transform());
    b->transform = c->transform();
    Vector3 scale = Abs(c->transform()->lossyScale());
    c->shape_ = c->MakeShape(scale);
    c->shape_->setUserPointer(c);
    c->seenScale_ = scale;
    c->seenVersion_ = c->transform()->version();
    b->shapes = {c->shape_};
    b->colliders = {c};
    b->object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = b->object.get();
    o->setCollisionShape(c->shape_.get());
    o->setUserPointer(b);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (b->trigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setWorldTransform(ColliderFrame(c));
    o->setInterpolationWorldTransform(o->getWorldTransform());
    // a trigger carried by a dynamic body moves every step; the rest wake when moved
    if (b->rigidbody && !b->rigidbody->isKinematic()) o->setActivationState(DISABLE_DEACTIVATION);
    else o->setActivationState(ISLAND_SLEEPING);
    c->body_ = b;
    c->childIndex_ = 0;
    AddToWorld(b);
}

void PhysicsWorld::AddRigidbody(Rigidbody* rb) {
    Body* b = NewBody();
    b->kind = Body::Kind::Rigid;
    b->rigidbody = rb;
    b->transform = rb->transform();
    b->empty = std::make_shared<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->empty.get());
    b->object = std::make_unique<btRigidBody>(info);
    b->object->setUserPointer(b);
    rb->body_ = b;
    RebuildRigid(b);
    btRigidBody* r = b->rigid();
    if (!rb->isKinematic()) {
        r->setLinearVelocity(ToBt(rb->velocity_));
        r->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    // triggers under the body now travel with it
    for (auto* c : rb->gameObject()->GetComponentsInChildren<Collider>())
        if (c->registered_ && c->isTrigger() && OwningRigidbody(c->transform()) == rb) ColliderChanged(c);
}

void PhysicsWorld::RemoveRigidbody(Rigidbody* rb) {
    ++removals_;
    Body* b = rb->body_;
    if (!b) return;
    for (Joint* j : joints_)
        if (j->ownBody() == rb || j->connectedBody.get() == rb) j->Release();
    for (VehicleController* v : vehicles_) physics_detail::BodyGone(*this, v, rb);
    btRigidBody* r = b->rigid();
    rb->velocity_ = FromBt(r->getLinearVelocity());
    rb->angularVelocity_ = FromBt(r->getAngularVelocity());
    std::vector<Collider*> freed = b->colliders;
    DeleteBody(b);
    rb->body_ = nullptr;
    // what the body carried becomes static, or part of a body further up
    for (Collider* c : freed)
        if (c) {
            c->body_ = nullptr;
            AttachCollider(c);
        }
    std::vector<Collider*> riders;
    for (auto& other : bodies_)
        if (other->trigger() && other->rigidbody == rb) riders.push_back(other->colliders[0]);
    for (Collider* c : riders) ColliderChanged(c);
}

void PhysicsWorld::RigidbodyChanged(Rigidbody* rb) {
    if (!rb->body_) return;
    RebuildRigid(rb->body_);
    std::vector<Collider*> riders;
    for (auto& other : bodies_)
        if (other->trigger() && other->rigidbody == rb) riders.push_back(other->colliders[0]);
    for (Collider* c : riders) ColliderChanged(c);
}

void PhysicsWorld::RebuildRigid(Body* b) {
    Rigidbody* rb = b->rigidbody;
    btRigidBody* r = b->rigid();
    RemoveFromWorld(b);

    std::vector<Collider*> cols;
    for (auto* c : rb->gameObject()->GetComponentsInChildren<Collider>())
        if (c->registered_ && !c->isTrigger() && OwningRigidbody(c->transform()) == rb) cols.push_back(c);
    for (Collider* c : b->colliders)
        if (c && c->body_ == b && std::find(cols.begin(), cols.end(), c) == cols.end()) c->body_ = nullptr;
    std::vector<Body*> robbed; // bodies further up that held some of these colliders
    for (Collider* c : cols)
        if (c->body_ && c->body_ != b) {
            Body* old = c->body_;
            c->body_ = nullptr;
            if (old->kind == Body::Kind::Rigid) {
                if (std::find(robbed.begin(), robbed.end(), old) == robbed.end()) robbed.push_back(old);
            } else {
                DeleteBody(old);
            }
        }

    Transform* t = rb->transform();
    Vector3 objPos = t->position();
    Quaternion objRot = t->rotation();
    if (!rb->customCenter_) {
        Vector3 sum{};
        float weight = 0;
        Quaternion inv = Quaternion::Inverse(objRot);
        for (Collider* c : cols) {
            Vector3 scale = Abs(c->transform()->lossyScale());
            float w = std::max(c->Volume(scale), 1e-6f);
            sum += (inv * (c->transform()->TransformPoint(c->center()) - objPos)) * w;
            weight += w;
        }
        rb->center_ = weight > 0 ? sum / weight : Vector3{};
    }
    btTransform frame = BodyFrame(rb, objPos, objRot);
    btTransform toBody = frame.inverse();

    b->colliders = cols;
    b->shapes.clear();
    b->compound.reset();
    btCollisionShape* shape = b->empty.get();
    // one collider on the body's own object whose centre is the centre of mass (a capsule
    // standing on its feet, a limb's bone) is the body's shape itself: a compound of one
    // child would only add a tree walk and a second dispatch to every contact
    bool single = cols.size() == 1 && cols[0]->gameObject() == rb->gameObject() &&
                  (toBody * ColliderFrame(cols[0])).getOrigin().length2() < 1e-10f;
    auto freshShape = [b](Collider* c) {
        Vector3 scale = Abs(c->transform()->lossyScale());
        c->shape_ = c->MakeShape(scale);
        c->shape_->setUserPointer(c);
        c->seenScale_ = scale;
        b->shapes.push_back(c->shape_);
        return c->shape_.get();
    };
    // such a shape keeps the inertia its compound gave it, that of its bounding box (more
    // than a thin capsule's or a sphere's own): the ragdolls' joints are tuned on it
    bool boxInertia = false;
    if (single) {
        shape = freshShape(cols[0]);
        boxInertia = !(cols[0]->center() == Vector3{} && rb->center_ == Vector3{});
    } else if (!cols.empty()) {
        b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(cols.size()));
        for (Collider* c : cols) b->compound->addChildShape(toBody * ColliderFrame(c), freshShape(c));
        shape = b->compound.get();
    }
    for (size_t i = 0; i < cols.size(); ++i) {
        cols[i]->body_ = b;
        cols[i]->childIndex_ = static_cast<int>(i);
        cols[i]->seenVersion_ = cols[i]->transform()->version();
    }
    r->setCollisionShape(shape);

    // mass, flags, drag, constraints
    const RigidbodyDef& def = rb->def_;
    int flags = r->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (def.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    float mass = def.isKinematic ? 0.0f : std::max(def.mass, 1e-6f);
    if (!def.isKinematic) {
        if (cols.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else if (!boxInertia) shape->calculateLocalInertia(mass, inertia);
        else {
            btCompoundShape bounds(false, 1);
            bounds.addChildShape(toBody * ColliderFrame(cols[0]), shape);
            bounds.calculateLocalInertia(mass, inertia);
        }
    }
    r->setMassProps(mass, inertia);
    // Bullet marks every massless body static; a kinematic one must stay kinematic
    r->setCollisionFlags(flags);
    if (def.useGravity) r->setFlags(r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r->setGravity(def.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    r->setDamping(BulletDamping(def.drag), BulletDamping(def.angularDrag));
    using RC = RigidbodyConstraints;
    RC cs = def.constraints;
    r->setLinearFactor(btVector3(HasFlag(cs, RC::FreezePositionX) ? 0.f : 1.f, HasFlag(cs, RC::FreezePositionY) ? 0.f : 1.f,
                                 HasFlag(cs, RC::FreezePositionZ) ? 0.f : 1.f));
    r->setAngularFactor(btVector3(HasFlag(cs, RC::FreezeRotationX) ? 0.f : 1.f, HasFlag(cs, RC::FreezeRotationY) ? 0.f : 1.f,
                                  HasFlag(cs, RC::FreezeRotationZ) ? 0.f : 1.f));
    r->setSleepingThresholds(0.1f, 0.1f);

    if (FrameFinite(frame)) {
        r->setWorldTransform(frame);
        r->setInterpolationWorldTransform(frame);
        r->setCenterOfMassTransform(frame);
        b->lastGoodPosition = objPos;
        b->lastGoodRotation = objRot;
    }
    r->updateInertiaTensor();
    b->seenVersion = t->version();
    if (def.isKinematic) {
        r->setLinearVelocity(btVector3(0, 0, 0));
        r->setAngularVelocity(btVector3(0, 0, 0));
    }
    r->activate(true);
    AddToWorld(b);
    for (Body* other : robbed) RebuildRigid(other);
}

void PhysicsWorld::AddJoint(Joint* j) {
    if (std::find(joints_.begin(), joints_.end(), j) == joints_.end()) joints_.push_back(j);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    j->Release();
    joints_.erase(std::remove(joints_.begin(), joints_.end(), j), joints_.end());
}

void PhysicsWorld::AddVehicle(VehicleController* v) {
    if (std::find(vehicles_.begin(), vehicles_.end(), v) == vehicles_.end()) vehicles_.push_back(v);
}

void PhysicsWorld::RemoveVehicle(VehicleController* v) {
    physics_detail::DetachVehicle(*this, v);
    vehicles_.erase(std::remove(vehicles_.begin(), vehicles_.end(), v), vehicles_.end());
}

// ---- the step -----------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    PreStep(dt);
    bt_->world.stepSimulation(dt, 0, dt);
    // the query-only tree is never collided, which is where the broadphase would keep it
    // balanced: refit a little of it every step instead
    if (queryOnly_ > 0)
        bt_->queryBroadphase.m_sets[0].optimizeIncremental(1 + bt_->queryBroadphase.m_sets[0].m_leaves / 100);
    ++steps_;
    PostStep(dt);
    GatherPairs();
    DispatchEvents();
}

void PhysicsWorld::SyncTransforms() { PreStep(0); }

void PhysicsWorld::PreStep(float dt) {
    if (!(gravity_ == Physics::gravity) && Physics::gravity.IsFinite()) {
        gravity_ = Physics::gravity;
        bt_->world.setGravity(ToBt(gravity_));
        for (auto& b : bodies_)
            if (auto r = b->rigid(); r && !b->rigidbody->useGravity()) r->setGravity(btVector3(0, 0, 0));
    }
    bool matrixChanged = matrixVersion_ != Physics::matrixVersion();
    matrixVersion_ = Physics::matrixVersion();

    // layers are read afresh every step in which some object's layer changed; a change
    // re-files the object in the broadphase
    bool layersChanged = matrixChanged || layerChanges_ != LayerNumber::changes();
    layerChanges_ = LayerNumber::changes();

    for (size_t i = 0; i < bodies_.size(); ++i) {
        Body* b = bodies_[i].get();
        bool relayer = matrixChanged;
        if (layersChanged && !relayer)
            for (Collider* c : b->colliders)
                if (c && Mathf::Clamp(static_cast<int>(c->gameObject()->layer), 0, 31) != c->cachedLayer) relayer = true;
        if (relayer && b->inWorld) {
            RemoveFromWorld(b);
            AddToWorld(b);
        }

        if (b->kind != Body::Kind::Rigid) {
            Collider* c = b->colliders[0];
            Transform* t = b->transform;
            if (t->version() == c->seenVersion_) continue;
            c->seenVersion_ = t->version();
            Vector3 scale = Abs(t->lossyScale());
            if (!(scale == c->seenScale_)) {
                ColliderChanged(c); // new shape; the body is remade (bodies_ may shift)
                --i;
                continue;
            }
            btTransform frame = ColliderFrame(c);
            if (!FrameFinite(frame)) {
                if (!c->refusedLogged_)
                    Log::Warning("Collider '{}' refused a non-finite pose; it stays where it was", c->GetName());
                c->refusedLogged_ = true;
                continue;
            }
            b->object->setWorldTransform(frame);
            b->object->setInterpolationWorldTransform(frame);
            if (b->object->getActivationState() == ISLAND_SLEEPING) b->object->setActivationState(ACTIVE_TAG);
            if (b->inWorld && !b->queryOnly) {
                bt_->world.updateSingleAabb(b->object.get());
            } else if (b->inWorld && !b->boxStale) {
                b->boxStale = true;
                staleBoxes_.push_back(b);
            }
            continue;
        }

        Rigidbody* rb = b->rigidbody;
        btRigidBody* r = b->rigid();
        Transform* t = b->transform;
        // a kinematic body with nothing solid stays out of Bullet; its pose is taken from
        // its transform when asked (SyncBody)
        if (!b->inWorld) continue;
        bool moved = false;
        if (rb->isKinematic() && (rb->hasMoveTarget_ || rb->hasMoveRotation_)) {
            Vector3 p = rb->hasMoveTarget_ ? rb->movePosition_ : t->position();
            Quaternion q = rb->hasMoveRotation_ ? rb->moveRotation_ : t->rotation();
            rb->hasMoveTarget_ = rb->hasMoveRotation_ = false;
            btTransform frame = BodyFrame(rb, p, q);
            if (FrameFinite(frame)) {
                r->setWorldTransform(frame); // Bullet derives the body's velocity from the move
                moved = true;
            }
        } else if (t->version() != b->seenVersion) {
            btTransform frame = BodyFrame(rb, t->position(), t->rotation());
            if (!rb->Accept(FrameFinite(frame), "pose")) {
                t->SetPositionAndRotation(b->lastGoodPosition, b->lastGoodRotation);
            } else {
                r->setWorldTransform(frame);
                r->setInterpolationWorldTransform(frame);
                b->lastGoodPosition = t->position();
                b->lastGoodRotation = t->rotation();
                moved = true;
            }
            b->seenVersion = t->version();
        }
        if (moved) {
            r->activate(true);
            if (b->inWorld && dt == 0) bt_->world.updateSingleAabb(r);
        }
        // colliders on child objects that moved relative to the body
        if (b->compound) {
            btTransform toBody = r->getWorldTransform().inverse();
            bool reshaped = false;
            for (size_t k = 0; k < b->colliders.size(); ++k) {
                Collider* c = b->colliders[k];
                if (c->xform_->version() == c->seenVersion_) continue;
                c->seenVersion_ = c->xform_->version();
                if (c->gameObject() == rb->gameObject() && moved) continue;
                if (!(Abs(c->transform()->lossyScale()) == c->seenScale_)) {
                    reshaped = true;
                    continue;
                }
                btTransform local = toBody * ColliderFrame(c);
                if (FrameFinite(local) && !SameFrame(local, b->compound->getChildTransform(static_cast<int>(k))))
                    b->compound->updateChildTransform(static_cast<int>(k), local, true);
            }
            if (reshaped) RebuildRigid(b);
        } else if (!b->colliders.empty()) {
            Collider* c = b->colliders[0];
            if (c->xform_->version() != c->seenVersion_) {
                c->seenVersion_ = c->xform_->version();
                if (!(Abs(c->transform()->lossyScale()) == c->seenScale_)) RebuildRigid(b);
            }
        }
        if (rb->isKinematic()) {
            b->lastGoodVelocity = b->lastGoodAngular = {};
        } else if (r->isActive() || moved) {
            b->lastGoodVelocity = FromBt(r->getLinearVelocity());
            b->lastGoodAngular = FromBt(r->getAngularVelocity());
        }
    }
    if (dt <= 0) return;
    for (size_t i = 0; i < joints_.size(); ++i) joints_[i]->PreStep(dt);
    for (size_t i = 0; i < vehicles_.size(); ++i) physics_detail::VehiclePreStep(*this, vehicles_[i], dt);
}

void PhysicsWorld::PostStep(float dt) {
    // dynamic bodies carry their objects; a body under another body is written again
    // once its parent has moved it
    written_.clear();
    auto write = [this](Body* b) {
        btRigidBody* r = b->rigid();
        Rigidbody* rb = b->rigidbody;
        Transform* t = b->transform;
        const btTransform& frame = r->getWorldTransform();
        if (!FrameFinite(frame) || !std::isfinite(r->getLinearVelocity().length2()) ||
            !std::isfinite(r->getAngularVelocity().length2())) {
            rb->Accept(false, "simulated state");
            btTransform good = BodyFrame(rb, b->lastGoodPosition, b->lastGoodRotation);
            r->setWorldTransform(good);
            r->setInterpolationWorldTransform(good);
            r->setLinearVelocity(ToBt(b->lastGoodVelocity));
            r->setAngularVelocity(ToBt(b->lastGoodAngular));
            r->clearForces();
            return;
        }
        Quaternion q = FromBt(frame.getRotation()).normalized();
        Vector3 p = FromBt(frame.getOrigin()) - q * rb->centerOfMass();
        t->SetPositionAndRotation(p, q);
        b->seenVersion = t->version();
        b->lastGoodPosition = p;
        b->lastGoodRotation = q;
        for (Collider* c : b->colliders) c->seenVersion_ = c->xform_->version();
        written_.push_back(b);
    };
    for (auto& bp : bodies_) {
        Body* b = bp.get();
        btRigidBody* r = b->rigid();
        if (!r || !b->inWorld || !r->isActive()) continue;
        if (b->rigidbody->isKinematic()) {
            // a kinematic body only moves when told; write back a MovePosition
            if (b->transform->version() != b->seenVersion) continue;
            const btTransform& frame = r->getWorldTransform();
            if ((FromBt(frame.getOrigin()) - b->lastGoodPosition - b->lastGoodRotation * b->rigidbody->centerOfMass())
                        .sqrMagnitude() < 1e-12f &&
                Quaternion::Dot(FromBt(frame.getRotation()), b->lastGoodRotation) > 0.9999999f)
                continue;
        }
        write(b);
    }
    for (int pass = 0; pass < 2; ++pass) {
        size_t n = written_.size();
        for (size_t i = 0; i < n; ++i)
            if (written_[i]->transform->version() != written_[i]->seenVersion) write(written_[i]);
        if (written_.size() == n) break;
    }
    for (size_t i = 0; i < joints_.size();) {
        Joint* j = joints_[i];
        j->PostStep(dt);
        if (!j->broken) {
            ++i;
            continue;
        }
        joints_.erase(joints_.begin() + static_cast<long>(i));
        j->Release();
        float force = j->currentForce().magnitude();
        Ref<GameObject> owner(j->gameObject());
        Ref<Joint> self(j);
        auto& comps = owner->components();
        for (size_t k = 0; owner && k < comps.size(); ++k) {
            Component* comp = comps[k].get();
            if (comp->IsDestroyPending()) continue;
            comp->OnJointBreak(force);
        }
        if (self) Destroy(self.get());
    }
    for (size_t i = 0; i < vehicles_.size(); ++i) physics_detail::VehiclePostStep(*this, vehicles_[i], dt);
}

// ---- events -------------------------------------------------------------------

void PhysicsWorld::GatherPairs() {
    contacts_.clear();
    current_.clear();
    btDispatcher* d = bt_->world.getDispatcher();
    int n = d->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        Body* A = BodyOf(m->getBody0());
        Body* B = BodyOf(m->getBody1());
        if (!A || !B) continue;
        if (A->colliders.empty() || B->colliders.empty()) continue;
        bool trigger = A->trigger() || B->trigger();
        // without compounds every point of the manifold belongs to the same two colliders
        Collider* fixedA = A->compound ? nullptr : A->colliders[0];
        Collider* fixedB = B->compound ? nullptr : B->colliders[0];
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > kContactSlop) continue;
            Collider* ca = fixedA ? fixedA : physics_detail::ColliderOf(m->getBody0(), pt.m_index0);
            Collider* cb = fixedB ? fixedB : physics_detail::ColliderOf(m->getBody1(), pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            Vector3 normal = FromBt(pt.m_normalWorldOnB);
            if (ca->GetInstanceID() > cb->GetInstanceID()) {
                std::swap(ca, cb);
                normal = -normal;
            }
            // a manifold's points almost always share one collider pair: extend it
            if (current_.empty() || current_.back().a != ca || current_.back().b != cb ||
                current_.back().first + current_.back().count != contacts_.size())
                current_.push_back(
                    {ca->GetInstanceID(), cb->GetInstanceID(), trigger, ca, cb, contacts_.size(), 0, {}});
            current_.back().count++;
            contacts_.push_back({FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), normal,
                                 pt.getDistance()});
        }
    }
    auto order = [](const Pair& x, const Pair& y) { return x < y || (!(y < x) && x.first < y.first); };
    // the dispatcher keeps its pairs in a steady order, so this is mostly sorted already
    if (!std::is_sorted(current_.begin(), current_.end(), order)) std::sort(current_.begin(), current_.end(), order);
    // the same pair from several manifolds (compound children, meshes): one range
    size_t keep = 0;
    for (size_t i = 0; i < current_.size(); ++i) {
        if (keep > 0 && current_[keep - 1].SameKey(current_[i])) {
            Pair& into = current_[keep - 1];
            size_t start = contacts_.size();
            for (size_t k = 0; k < into.count; ++k) contacts_.push_back(contacts_[into.first + k]);
            for (size_t k = 0; k < current_[i].count; ++k) contacts_.push_back(contacts_[current_[i].first + k]);
            into.first = start;
            into.count = contacts_.size() - start;
            continue;
        }
        if (keep != i) current_[keep] = current_[i];
        ++keep;
    }
    current_.resize(keep);

    auto pointVelocity = [](Collider* c, Vector3 p) -> Vector3 {
        Body* cb = c->body();
        Rigidbody* rb = cb ? cb->rigidbody : nullptr;
        if (!rb || !rb->body()) return {};
        Body* b = rb->body();
        btRigidBody* r = b->rigid();
        Vector3 v = rb->isKinematic() ? FromBt(r->getLinearVelocity()) : b->lastGoodVelocity;
        Vector3 w = rb->isKinematic() ? FromBt(r->getAngularVelocity()) : b->lastGoodAngular;
        return v + Vector3::Cross(w, p - FromBt(r->getCenterOfMassPosition()));
    };
    for (Pair& p : current_) {
        if (p.trigger) continue;
        Vector3 at = contacts_[p.first].point;
        p.relativeVelocity = pointVelocity(p.b, at) - pointVelocity(p.a, at);
    }
}

void PhysicsWorld::DispatchEvents() {
    events_.clear();
    size_t i = 0, j = 0;
    for (size_t k = 0; k < current_.size(); ++k) current_[k].entered = false;
    while (i < previous_.size() || j < current_.size()) {
        if (j >= current_.size() || (i < previous_.size() && previous_[i] < current_[j])) {
            const Pair& p = previous_[i++];
            if (p.entered) events_.push_back({Event::Exit, 0, p, Ref<Collider>(p.a), Ref<Collider>(p.b)});
        } else if (i >= previous_.size() || current_[j] < previous_[i]) {
            events_.push_back({Event::Enter, j++, {}, {}, {}});
        } else {
            current_[j].entered = previous_[i].entered;
            events_.push_back({previous_[i].entered ? Event::Stay : Event::Enter, j++, {}, {}, {}});
            ++i;
        }
    }
    std::swap(previous_, current_);
    dispatching_ = true;
    for (size_t k = 0; k < events_.size(); ++k) {
        Event& e = events_[k];
        if (e.type == Event::Exit) {
            if (e.a && e.b) Deliver(e.type, e.pair, e.a.get(), e.b.get());
            continue;
        }
        Pair& p = previous_[e.index];
        if (p.gone || !AliveForEvents(p.a) || !AliveForEvents(p.b)) continue;
        // like the usual engines: nothing stays in touch while both sides rest
        if (e.type == Event::Stay && Resting(p.a) && Resting(p.b)) continue;
        p.entered = true;
        Deliver(e.type, p, p.a, p.b);
    }
    dispatching_ = false;
    FlushDeferred();
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), [](const Pair& p) { return p.gone; }),
                    previous_.end());
}

bool PhysicsWorld::AliveForEvents(Collider* c) const { return c && c->registered_ && !c->IsDestroyPending(); }

bool PhysicsWorld::Resting(Collider* c) const {
    Body* b = c->body();
    Rigidbody* rb = b ? b->rigidbody : nullptr;
    if (!rb || !rb->body()) return true;
    Body* own = rb->body();
    return !own->inWorld || !own->rigid()->isActive();
}

void PhysicsWorld::Deliver(int type, const Pair& pair, Collider* a, Collider* b) {
    // the pair lives in previous_, which handlers may not reshape: copy what is read late
    const bool trigger = pair.trigger;
    const size_t first = pair.first, count = type == Event::Exit ? 0 : pair.count;
    const Vector3 relative = pair.relativeVelocity;
    using physics_detail::Alive;
    for (int side = 0; side < 2; ++side) {
        if (!Alive(a) || !Alive(b)) return;
        Collider* self = side == 0 ? a : b;
        Collider* other = side == 0 ? b : a;
        Collision local;
        Collision& col = dispatching_ ? scratch_ : local;
        Rigidbody* selfBody = self->body() ? self->body()->rigidbody : nullptr;
        if (!trigger) {
            Rigidbody* orb = other->body() ? other->body()->rigidbody : nullptr;
            col.collider = other;
            col.rigidbody = orb;
            col.gameObject = other->gameObject();
            col.transform = orb ? orb->transform() : other->transform();
            col.relativeVelocity = side == 0 ? relative : -relative;
            col.contacts.clear();
            for (size_t k = first; k < first + count && k < contacts_.size(); ++k) {
                const Contact& c = contacts_[k];
                col.contacts.push_back({c.point, side == 0 ? c.normal : -c.normal, self, other, c.separation});
            }
        }
        GameObject* receivers[2] = {self->gameObject(), nullptr};
        if (selfBody && selfBody->gameObject() != self->gameObject()) receivers[1] = selfBody->gameObject();
        for (GameObject* g : receivers) {
            if (!g || g->IsDestroyPending() || !Alive(g)) continue;
            Transform* skip = g->transform(); // never listens
            uint64_t epoch = removals_;
            for (size_t k = 0; k < g->components().size(); ++k) {
                Component* comp = g->components()[k].get();
                if (comp == skip || comp->IsDestroyPending()) continue;
                // a handler that took something out of the world may have destroyed it
                if (epoch != removals_) {
                    if (!Alive(a) || !Alive(b) || !Alive(g)) return;
                    epoch = removals_;
                }
                if (trigger) {
                    switch (type) {
                    case Event::Enter: comp->OnTriggerEnter(other); break;
                    case Event::Stay: comp->OnTriggerStay(other); break;
                    case Event::Exit: comp->OnTriggerExit(other); break;
                    }
                } else {
                    switch (type) {
                    case Event::Enter: comp->OnCollisionEnter(col); break;
                    case Event::Stay: comp->OnCollisionStay(col); break;
                    case Event::Exit: comp->OnCollisionExit(col); break;
                    }
                }
            }
        }
    }
}

void PhysicsWorld::ExitPairsOf(Collider* c) {
    size_t firstExit = deferred_.size();
    for (auto& p : previous_) {
        if (p.gone || (p.a != c && p.b != c)) continue;
        p.gone = true;
        if (!p.entered) continue; // its Enter never went out
        deferred_.push_back({Event::Exit, 0, p, Ref<Collider>(p.a), Ref<Collider>(p.b)});
    }
    if (dispatching_) return;
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), [](const Pair& p) { return p.gone; }),
                    previous_.end());
    if (deferred_.size() > firstExit) FlushDeferred();
}

void PhysicsWorld::FlushDeferred() {
    // exits raised while delivering are handed out after the step's own events
    bool was = dispatching_;
    dispatching_ = true;
    for (size_t i = 0; i < deferred_.size(); ++i) {
        Event e = deferred_[i];
        if (e.a && e.b) Deliver(Event::Exit, e.pair, e.a.get(), e.b.get());
    }
    deferred_.clear();
    dispatching_ = was;
}

} // namespace engine
