// The world's queries: rays, sweeps and overlaps, filtered by layer mask and trigger
// option. Boxes and spheres are ray-tested exactly (AnalyticRay); everything else goes
// through Bullet.

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {
using physics_detail::Body;
using physics_detail::BodyOf;

namespace {

/// rays and sweeps reach this far at most (metres), whatever they ask for
constexpr float kFarAway = 1.0e5f;
/// objects on an overlap's layers below which they are tested one by one
constexpr size_t kSparseLayers = 256;

bool Admit(const btCollisionObject* o, int mask, bool triggers) {
    Body* b = BodyOf(o);
    if (!b) return false;
    if (b->trigger() && !triggers) return false;
    return (b->layerBits & static_cast<uint32_t>(mask)) != 0;
}

bool ColliderAdmitted(const Collider* c, int mask) {
    return c && ((static_cast<uint32_t>(mask) >> c->cachedLayer) & 1u);
}

int ShapeIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : 0; }

/// Nearest first, equal distances in the order found. A query hits a handful of colliders:
/// an insertion sort keeps them stable without the scratch buffer that stable_sort takes
/// from the heap, so that a query into a kept list allocates nothing.
void SortNearestFirst(std::vector<RaycastHit>& out) {
    auto nearer = [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; };
    if (out.size() > 32) {
        std::stable_sort(out.begin(), out.end(), nearer);
        return;
    }
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && nearer(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    int mask;
    bool triggers;
    mutable Collider* collider = nullptr;
    ClosestRay(const btVector3& from, const btVector3& to, int m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!Admit(o, mask, triggers)) return false;
        bool hit;
        btScalar f;
        btVector3 n;
        if (!physics_detail::AnalyticRay(o, m_rayFromWorld, m_rayToWorld, hit, f, n)) return true;
        Collider* c = physics_detail::ColliderOf(o, 0);
        if (hit && f < m_closestHitFraction && ColliderAdmitted(c, mask)) {
            auto* self = const_cast<ClosestRay*>(this);
            self->m_closestHitFraction = f;
            self->m_collisionObject = o;
            self->m_hitNormalWorld = n;
            self->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, f);
            collider = c;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = physics_detail::ColliderOf(r.m_collisionObject, ShapeIndex(r.m_localShapeInfo));
        if (!ColliderAdmitted(c, mask)) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct AllRays : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    int mask;
    bool triggers;
    std::vector<RaycastHit>& out;
    float length;
    AllRays(const btVector3& f, const btVector3& t, int m, bool tr, std::vector<RaycastHit>& o, float len)
        : from(f), to(t), mask(m), triggers(tr), out(o), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!Admit(o, mask, triggers)) return false;
        bool hit;
        btScalar f;
        btVector3 n;
        if (!physics_detail::AnalyticRay(o, from, to, hit, f, n)) return true;
        if (hit) const_cast<AllRays*>(this)->Add(physics_detail::ColliderOf(o, 0), f, n);
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = physics_detail::ColliderOf(r.m_collisionObject, ShapeIndex(r.m_localShapeInfo));
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Add(c, r.m_hitFraction, n);
        return 1;
    }
    void Add(Collider* c, btScalar fraction, const btVector3& n) {
        if (!ColliderAdmitted(c, mask)) return;
        RaycastHit h;
        h.point = FromBt(from.lerp(to, fraction));
        h.normal = FromBt(n.normalized());
        h.distance = fraction * length;
        h.collider = c;
        for (auto& e : out)
            if (e.collider == c) {
                if (h.distance < e.distance) e = h;
                return;
            }
        out.push_back(h);
    }
};

/// An object the broadphase handed to a nearest-hit sweep: the fraction at which the swept
/// shape could first reach it, and its place in the order the broadphase found it.
struct SweepCandidate {
    btCollisionObject* object;
    btScalar enter;
    int order;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    int mask;
    bool triggers;
    std::vector<RaycastHit>* all = nullptr;
    /// nearest hit only: the objects worth an exact sweep, gathered first (see Sweep)
    std::vector<SweepCandidate>* candidates = nullptr;
    float length;
    btVector3 from, to;
    /// the swept shape's box about its origin, turned as it is swept
    btVector3 shapeMin, shapeMax;
    RaycastHit best;
    bool any = false;
    /// the broadphase order of the candidate being swept, and of the one that gave `best`
    int current = 0, bestOrder = 0;
    void Start(const btConvexShape* shape, const btTransform& start, const btTransform& end) {
        from = start.getOrigin();
        to = end.getOrigin();
        shape->getAabb(btTransform(start.getBasis()), shapeMin, shapeMax);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!Admit(o, mask, triggers)) return false;
        // The exact sweep of a convex pair is costly, and the broadphase hands over every
        // object whose padded box the sweep passes near. The object's own box, as it is
        // now, bounds it: one the swept shape never enters can give no hit.
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        lo -= shapeMax;
        hi -= shapeMin;
        btScalar enter = 0, leave = 1;
        for (int i = 0; i < 3; ++i) {
            btScalar d = to[i] - from[i];
            if (std::fabs(d) < SIMD_EPSILON) {
                if (from[i] < lo[i] || from[i] > hi[i]) return false;
                continue;
            }
            btScalar t0 = (lo[i] - from[i]) / d, t1 = (hi[i] - from[i]) / d;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        if (all) return true;
        candidates->push_back({o, enter, static_cast<int>(candidates->size())});
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Collider* c = physics_detail::ColliderOf(r.m_hitCollisionObject, ShapeIndex(r.m_localShapeInfo));
        if (!ColliderAdmitted(c, mask)) return m_closestHitFraction;
        // a shape that already overlaps at the start is not a hit of the sweep
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        h.point = FromBt(r.m_hitPointLocal);
        h.normal = FromBt(n.normalized());
        h.distance = r.m_hitFraction * length;
        h.collider = c;
        if (all) {
            for (auto& e : *all)
                if (e.collider == c) {
                    if (h.distance < e.distance) e = h;
                    return m_closestHitFraction;
                }
            all->push_back(h);
            return m_closestHitFraction;
        }
        // the nearest wins; of equally near ones, the one the broadphase found first
        if (!any || h.distance < best.distance || (h.distance == best.distance && current < bestOrder)) {
            best = h;
            any = true;
            bestOrder = current;
            bestFraction = r.m_hitFraction;
            m_closestHitFraction = r.m_hitFraction;
        }
        return r.m_hitFraction;
    }
    /// Sweeps the gathered candidates, those the shape could reach first before the rest,
    /// and stops at the first that could only be reached beyond the nearest hit. The answer
    /// is the one the broadphase's own order gives.
    void SweepCandidates(const btConvexShape* shape, const btTransform& start, const btTransform& end) {
        std::sort(candidates->begin(), candidates->end(), [](const SweepCandidate& a, const SweepCandidate& b) {
            return a.enter < b.enter || (a.enter == b.enter && a.order < b.order);
        });
        // the exact sweep may stop a millimetre short of contact, before the box's entry
        const btScalar slack = length > 0 ? btScalar(0.01) / length : 0;
        for (const SweepCandidate& k : *candidates) {
            if (any && (k.enter - slack) * length > best.distance) break;
            current = k.order;
            // one found earlier may still take an equally near hit from the present best
            m_closestHitFraction = any && k.order > bestOrder ? bestFraction : btScalar(1);
            btCollisionWorld::objectQuerySingle(shape, start, end, k.object, k.object->getCollisionShape(),
                                                k.object->getWorldTransform(), *this, 0);
        }
    }
    btScalar bestFraction = 1;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query;
    int mask;
    bool triggers;
    bool triggersOnly;
    std::vector<Collider*>& out;
    OverlapCallback(const btCollisionObject* q, int m, bool t, bool only, std::vector<Collider*>& o)
        : query(q), mask(m), triggers(t || only), triggersOnly(only), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o == query || !Admit(o, mask, triggers)) return false;
        // a trigger is a body of its own, so one that is not cannot hold one
        return !triggersOnly || BodyOf(o)->trigger();
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool otherIs1 = w0->getCollisionObject() == query;
        const btCollisionObject* o = otherIs1 ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = physics_detail::ColliderOf(o, otherIs1 ? index1 : index0);
        if (!ColliderAdmitted(c, mask)) return 0;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
};

/// kept between sweeps, so that a sweep allocates nothing once it has grown
std::vector<SweepCandidate> sweepCandidates;

void FillHit(RaycastHit& h) {
    if (!h.collider) return;
    h.rigidbody = h.collider->attachedRigidbody();
    h.transform = h.rigidbody ? h.rigidbody->transform() : h.collider->transform();
}

bool Direction(Vector3 dir, float maxDistance, Vector3& unit, float& length) {
    if (!dir.IsFinite() || dir.sqrMagnitude() < 1e-12f || std::isnan(maxDistance) || maxDistance < 0) return false;
    unit = dir.normalized();
    length = std::min(maxDistance, kFarAway);
    return true;
}

} // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 dir, RaycastHit* hit, float maxDistance, int mask, bool triggers) {
    Vector3 unit;
    float length;
    if (!origin.IsFinite() || !Direction(dir, maxDistance, unit, length)) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + unit * length);
    ClosestRay cb(from, to, mask, triggers);
    bullet()->rayTest(from, to, cb);
    if (btCollisionWorld* q = QueryWorldFor(mask, triggers)) q->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return false;
    if (hit) {
        hit->point = FromBt(cb.m_hitPointWorld);
        hit->normal = FromBt(cb.m_hitNormalWorld.normalized());
        hit->distance = cb.m_closestHitFraction * length;
        hit->collider = cb.collider;
        FillHit(*hit);
    }
    return true;
}

void PhysicsWorld::RaycastAll(Vector3 origin, Vector3 dir, std::vector<RaycastHit>& out, float maxDistance, int mask,
                              bool triggers) {
    out.clear();
    Vector3 unit;
    float length;
    if (!origin.IsFinite() || !Direction(dir, maxDistance, unit, length)) return;
    btVector3 from = ToBt(origin), to = ToBt(origin + unit * length);
    AllRays cb(from, to, mask, triggers, out, length);
    bullet()->rayTest(from, to, cb);
    if (btCollisionWorld* q = QueryWorldFor(mask, triggers)) q->rayTest(from, to, cb);
    for (auto& h : out) FillHit(h);
    SortNearestFirst(out);
}

bool PhysicsWorld::Sweep(btCollisionShape* shape, Vector3 origin, Quaternion rotation, Vector3 dir, RaycastHit* hit,
                         float maxDistance, int mask, bool triggers) {
    Vector3 unit;
    float length;
    if (!origin.IsFinite() || !rotation.IsFinite() || !Direction(dir, maxDistance, unit, length)) return false;
    SweepCallback cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.length = length;
    btQuaternion q = ToBt(rotation.normalized());
    btTransform start(q, ToBt(origin)), end(q, ToBt(origin + unit * length));
    sweepCandidates.clear();
    cb.candidates = &sweepCandidates;
    cb.Start(static_cast<btConvexShape*>(shape), start, end);
    bullet()->convexSweepTest(static_cast<btConvexShape*>(shape), start, end, cb);
    if (btCollisionWorld* w = QueryWorldFor(mask, triggers))
        w->convexSweepTest(static_cast<btConvexShape*>(shape), start, end, cb);
    cb.SweepCandidates(static_cast<btConvexShape*>(shape), start, end);
    if (!cb.any) return false;
    if (hit) {
        *hit = cb.best;
        FillHit(*hit);
    }
    return true;
}

void PhysicsWorld::SweepAll(btCollisionShape* shape, Vector3 origin, Quaternion rotation, Vector3 dir,
                            std::vector<RaycastHit>& out, float maxDistance, int mask, bool triggers) {
    out.clear();
    Vector3 unit;
    float length;
    if (!origin.IsFinite() || !rotation.IsFinite() || !Direction(dir, maxDistance, unit, length)) return;
    SweepCallback cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.length = length;
    cb.all = &out;
    btQuaternion q = ToBt(rotation.normalized());
    btTransform start(q, ToBt(origin)), end(q, ToBt(origin + unit * length));
    cb.Start(static_cast<btConvexShape*>(shape), start, end);
    bullet()->convexSweepTest(static_cast<btConvexShape*>(shape), start, end, cb);
    if (btCollisionWorld* w = QueryWorldFor(mask, triggers))
        w->convexSweepTest(static_cast<btConvexShape*>(shape), start, end, cb);
    for (auto& h : out) FillHit(h);
    SortNearestFirst(out);
}

void PhysicsWorld::Overlap(btCollisionShape* shape, Vector3 origin, Quaternion rotation, std::vector<Collider*>& out,
                           int mask, bool triggers, bool triggersOnly) {
    out.clear();
    if (!origin.IsFinite() || !rotation.IsFinite()) return;
    btCollisionObject query;
    query.setCollisionShape(shape);
    query.setWorldTransform(ToBt(origin, rotation.normalized()));
    OverlapCallback cb(&query, mask, triggers, triggersOnly, out);
    // The broadphase walk visits every object whose box meets the query's; on a layer or two
    // with few objects, testing those few against the same boxes is cheaper and finds the
    // same (the answer is sorted below, so the order they are met in does not matter).
    size_t sparse = 0;
    for (int l = 0; l < 32; ++l)
        if ((static_cast<uint32_t>(mask) >> l) & 1u) sparse += layerBodies_[l].size();
    if (sparse <= kSparseLayers) {
        btVector3 lo, hi;
        shape->getAabb(query.getWorldTransform(), lo, hi);
        const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
        for (int l = 0; l < 32; ++l) {
            if (!((static_cast<uint32_t>(mask) >> l) & 1u)) continue;
            for (Body* b : layerBodies_[l]) {
                // a body on several of the asked layers is tested once, under the lowest
                const uint32_t asked = b->layerBits & static_cast<uint32_t>(mask);
                if ((asked & (0u - asked)) != (1u << l)) continue;
                btCollisionObject* o = b->object.get();
                auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
                if (!proxy || !proxy->leaf || !Intersect(proxy->leaf->volume, bounds)) continue;
                if (cb.needsCollision(proxy)) bullet()->contactPairTest(&query, o, cb);
            }
        }
    } else {
        bullet()->contactTest(&query, cb);
    }
    if (btCollisionWorld* q = QueryWorldFor(mask, cb.triggers)) q->contactTest(&query, cb);
    std::sort(out.begin(), out.end(),
              [](const Collider* x, const Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); });
}

} // namespace engine
