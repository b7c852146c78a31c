#include "engine/physics/CapsuleBox.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace engine::physics_detail {
namespace {

/// The nearest point of a box's surface to `p` (box frame, half extents `h`): its
/// signed distance (negative inside), the point and the outward normal there.
btScalar BoxDistance(const btVector3& p, const btVector3& h, btVector3& onBox, btVector3& normal) {
    btVector3 q(std::fabs(p.x()) - h.x(), std::fabs(p.y()) - h.y(), std::fabs(p.z()) - h.z());
    if (q.x() > 0 || q.y() > 0 || q.z() > 0) {
        onBox = btVector3(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                          std::clamp(p.z(), -h.z(), h.z()));
        btVector3 d = p - onBox;
        btScalar len = d.length();
        normal = d / len;
        return len;
    }
    // inside (or on the surface): out through the nearest face
    int axis = q.x() >= q.y() ? (q.x() >= q.z() ? 0 : 2) : (q.y() >= q.z() ? 1 : 2);
    btScalar side = p[axis] < 0 ? -1 : 1;
    normal = btVector3(0, 0, 0);
    normal[axis] = side;
    onBox = p;
    onBox[axis] = side * h[axis];
    return q[axis];
}

/// distance alone, for the search along the capsule's axis
btScalar BoxDistance(const btVector3& p, const btVector3& h) {
    btVector3 q(std::fabs(p.x()) - h.x(), std::fabs(p.y()) - h.y(), std::fabs(p.z()) - h.z());
    btVector3 out(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)), std::max(q.z(), btScalar(0)));
    return out.length() + std::min(std::max(q.x(), std::max(q.y(), q.z())), btScalar(0));
}

/// the part of the box's outside `p` lies in: which faces it is beyond, 0 inside
int Region(const btVector3& p, const btVector3& h) {
    int r = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] > h[i]) r |= 1 << (2 * i);
        else if (p[i] < -h[i]) r |= 2 << (2 * i);
    }
    return r;
}

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
public:
    CapsuleBoxAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                        const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(manifold), swapped_(swapped) {
        const btCollisionObject* capsule = (swapped ? w1 : w0)->getCollisionObject();
        const btCollisionObject* box = (swapped ? w0 : w1)->getCollisionObject();
        if (!manifold_ && m_dispatcher->needsCollision(capsule, box)) {
            manifold_ = m_dispatcher->getNewManifold(capsule, box);
            own_ = true;
        }
    }
    ~CapsuleBoxAlgorithm() override {
        if (own_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo&, btManifoldResult* out) override {
        if (!manifold_) return;
        const btCollisionObjectWrapper* capsuleWrap = swapped_ ? w1 : w0;
        const btCollisionObjectWrapper* boxWrap = swapped_ ? w0 : w1;
        auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
        auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
        out->setPersistentManifold(manifold_);

        const btTransform& boxFrame = boxWrap->getWorldTransform();
        btTransform toBox = boxFrame.inverse() * capsuleWrap->getWorldTransform();
        btVector3 axis(0, 0, 0);
        axis[capsule->getUpAxis()] = capsule->getHalfHeight();
        btVector3 ends[2] = {toBox * -axis, toBox * axis};
        const btVector3 h = box->getHalfExtentsWithMargin();
        const btScalar r = capsule->getRadius();
        const btScalar reach = manifold_->getContactBreakingThreshold();

        auto contact = [&](const btVector3& p) {
            btVector3 onBox, n;
            btScalar d = BoxDistance(p, h, onBox, n);
            if (!std::isfinite(d) || d - r >= reach) return d;
            // normal and point on the box, in the world, as the manifold takes them
            out->addContactPoint(boxFrame.getBasis() * n, boxFrame * onBox, d - r);
            return d;
        };
        btScalar d0 = contact(ends[0]);
        btScalar d1 = contact(ends[1]);

        // Between the ends the distance is smaller only where the axis runs over an edge
        // or through the box: not while both ends lie beyond the same single face, where
        // it changes linearly. Distance to a box is convex along a line, so a golden
        // section search finds its least.
        int r0 = Region(ends[0], h), r1 = Region(ends[1], h);
        bool oneFace = r0 == r1 && r0 != 0 && (r0 & (r0 - 1)) == 0;
        if (oneFace || !std::isfinite(d0) || !std::isfinite(d1)) {
            if (own_ && manifold_->getNumContacts()) out->refreshContactPoints();
            return;
        }
        const btScalar k = btScalar(0.6180339887);
        btScalar lo = 0, hi = 1;
        btVector3 seg = ends[1] - ends[0];
        btScalar a = hi - k * (hi - lo), b = lo + k * (hi - lo);
        btScalar fa = BoxDistance(ends[0] + seg * a, h), fb = BoxDistance(ends[0] + seg * b, h);
        for (int i = 0; i < 24; ++i) {
            if (fa < fb) {
                hi = b;
                b = a;
                fb = fa;
                a = hi - k * (hi - lo);
                fa = BoxDistance(ends[0] + seg * a, h);
            } else {
                lo = a;
                a = b;
                fa = fb;
                b = lo + k * (hi - lo);
                fb = BoxDistance(ends[0] + seg * b, h);
            }
        }
        btScalar t = (lo + hi) / 2;
        btScalar least = BoxDistance(ends[0] + seg * t, h);
        // points of their own only where the axis is clearly nearer than at both ends:
        // at the two ends of the stretch that lies that near (give or take a tenth of a
        // millimetre), so that a capsule across a beam, or a box on a capsule, bears on
        // two points and does not rock on one
        if (least < std::min(d0, d1) - btScalar(0.005)) {
            const btScalar level = least + btScalar(1e-4);
            auto bound = [&](btScalar in, btScalar beyond) {
                for (int i = 0; i < 20; ++i) {
                    btScalar mid = (in + beyond) / 2;
                    (BoxDistance(ends[0] + seg * mid, h) <= level ? in : beyond) = mid;
                }
                return in;
            };
            btScalar ta = bound(t, 0), tb = bound(t, 1);
            if ((tb - ta) * seg.length() < btScalar(0.01)) {
                contact(ends[0] + seg * t);
            } else {
                contact(ends[0] + seg * ta);
                contact(ends[0] + seg * tb);
            }
        }
        if (own_ && manifold_->getNumContacts()) out->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1; // no continuous collision for this pair, as for Bullet's sphere–box
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && own_) manifolds.push_back(manifold_);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* w0,
                                                       const btCollisionObjectWrapper* w1) override {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
            return new (mem) CapsuleBoxAlgorithm(ci.m_manifold, ci, w0, w1, m_swapped);
        }
    };

private:
    btPersistentManifold* manifold_;
    bool own_ = false;
    bool swapped_;
};

} // namespace

void UseCapsuleBoxContacts(btCollisionDispatcher& dispatcher) {
    static CapsuleBoxAlgorithm::CreateFunc capsuleBox;
    static CapsuleBoxAlgorithm::CreateFunc boxCapsule = [] {
        CapsuleBoxAlgorithm::CreateFunc f;
        f.m_swapped = true;
        return f;
    }();
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
}

} // namespace engine::physics_detail
