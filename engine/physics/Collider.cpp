/*
 * Keeps colliders registered with the physics world and builds their Bullet shapes. Enabling adds
 * a collider to PhysicsWorld and disabling removes it; setters store the new value and go through
 * ShapeChanged, which tells the world only while the collider is registered. MakeShape bakes
 * dimensions and scale into a fresh shape centred on its own origin, leaving center_ to be applied
 * by whoever places it. Bounds and closest points are computed from the current transform, so they
 * also work for a collider that is not in the world.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Null without a runtime or a physics world, so a collider disabled during teardown has nothing to
// unregister from.
PhysicsWorld* WorldIfAny() { return Runtime::Exists() ? Runtime::Get().FindSystem<PhysicsWorld>() : nullptr; }

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

/// closest point to p on the segment a-b
Vector3 OnSegment(Vector3 a, Vector3 b, Vector3 p) {
    Vector3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    // A zero-length segment, as from a capsule no taller than its caps, yields `a` instead of
    // dividing by zero. For a=(0,0,0), b=(0,4,0), p=(3,1,0), t is 4/16 and the result is (0,1,0).
    float t = len2 > 0 ? Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2) : 0.0f;
    return a + ab * t;
}

Vector3 ClampToBounds(const Bounds& b, Vector3 p) {
    Vector3 lo = b.min(), hi = b.max();
    return {Mathf::Clamp(p.x, lo.x, hi.x), Mathf::Clamp(p.y, lo.y, hi.y), Mathf::Clamp(p.z, lo.z, hi.z)};
}

} // namespace

Collider::~Collider() = default;

void Collider::OnEnable() {
    // Templates stay out of the simulation.
    if (gameObject()->isTemplate()) return;
    Runtime::Get().System<PhysicsWorld>().AddCollider(this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = WorldIfAny()) w->RemoveCollider(this);
    registered_ = false;
}

void Collider::ShapeChanged() {
    // Outside the world the stored value is enough. The constructors also come through here, by
    // way of SetCenter.
    if (!registered_) return;
    if (PhysicsWorld* w = WorldIfAny()) w->ColliderChanged(this);
}

void Collider::SetIsTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    ShapeChanged();
}

void Collider::SetCenter(Vector3 c) {
    // A NaN or infinity would spread into the shape's placement and bounds, so the old center is
    // kept.
    if (!c.IsFinite()) {
        Log::Warning("Collider '{}': refused a non-finite center", GetName());
        return;
    }
    center_ = c;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    if (body_ && body_->rigidbody) return body_->rigidbody;
    // Registered but without a rigid body means a static collider, or a trigger that belongs to no
    // body; the hierarchy need not be searched.
    if (registered_) return nullptr;
    // not in the world (disabled): answer from the hierarchy
    return gameObject()->GetComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
    Transform* t = transform();
    Vector3 scale = Abs(t->lossyScale());
    // The cached shape has its scale baked in, so it serves only at exactly that scale. Otherwise
    // a temporary one is built and the cache is left alone.
    std::shared_ptr<btCollisionShape> shape = shape_ && scale == seenScale_ ? shape_ : MakeShape(scale);
    btVector3 lo, hi;
    shape->getAabb(ToBt(t->TransformPoint(center_), t->rotation()), lo, hi);
    Vector3 mn = FromBt(lo), mx = FromBt(hi);
    // Bounds takes a center and half extents: corners at 1 and 5 on an axis give 3 and 2.
    return {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
}

// A point inside a box, sphere or capsule comes back unchanged. Boxes are solved in local space,
// spheres and capsules in world space; any other collider is answered from its world bounds, which
// can be looser than its surface.
Vector3 Collider::ClosestPoint(Vector3 point) const {
    Transform* t = transform();
    if (auto box = dynamic_cast<const BoxCollider*>(this)) {
        // in local space the box is axis-aligned, whatever the scale
        Vector3 local = t->InverseTransformPoint(point);
        Vector3 half = box->size() * 0.5f;
        Vector3 c = center();
        Vector3 q{Mathf::Clamp(local.x, c.x - half.x, c.x + half.x), Mathf::Clamp(local.y, c.y - half.y, c.y + half.y),
                  Mathf::Clamp(local.z, c.z - half.z, c.z + half.z)};
        return t->TransformPoint(q);
    }
    Vector3 scale = Abs(t->lossyScale());
    Vector3 worldCenter = t->TransformPoint(center());
    if (auto sphere = dynamic_cast<const SphereCollider*>(this)) {
        // Must match SphereCollider::MakeShape: the largest axis scale sets the radius, as
        // Bullet's sphere cannot become an ellipsoid.
        float r = sphere->radius() * std::max(scale.x, std::max(scale.y, scale.z));
        Vector3 d = point - worldCenter;
        // This also catches a point exactly at the center, so a zero vector is never normalized
        // below.
        if (d.magnitude() <= r) return point;
        return worldCenter + d.normalized() * r;
    }
    if (auto cap = dynamic_cast<const CapsuleCollider*>(this)) {
        int axis = cap->direction();
        float along = scale[axis];
        float across = axis == 0 ? MaxAbs(scale.y, scale.z) : axis == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y);
        float r = cap->radius() * across;
        // `height` spans the whole capsule, caps included, so the radius comes off each half. At
        // scale 1, height 2 and radius 0.5 leave 0.5 either side of the center; a height below the
        // diameter leaves 0, a sphere.
        float half = std::max(0.0f, cap->height() * along * 0.5f - r);
        Vector3 localAxis{};
        localAxis[axis] = 1;
        Vector3 dir = t->rotation() * localAxis;
        Vector3 onAxis = OnSegment(worldCenter - dir * half, worldCenter + dir * half, point);
        Vector3 d = point - onAxis;
        if (d.magnitude() <= r) return point;
        return onAxis + d.normalized() * r;
    }
    return ClampToBounds(bounds(), point);
}

// ---- shapes -------------------------------------------------------------------

BoxCollider::BoxCollider(Vector3 size, Vector3 center) : size_(size) { SetCenter(center); }

void BoxCollider::SetSize(Vector3 s) {
    if (!s.IsFinite()) {
        Log::Warning("BoxCollider '{}': refused a non-finite size", GetName());
        return;
    }
    size_ = Abs(s);
    ShapeChanged();
}

std::shared_ptr<btCollisionShape> BoxCollider::MakeShape(Vector3 scale) const {
    Vector3 half = Vector3::Scale(size_, scale) * 0.5f;
    // A flat or zero-sized box still gets a little thickness on each axis.
    half = Vector3::Max(half, Vector3(0.001f, 0.001f, 0.001f));
    auto box = std::make_shared<btBoxShape>(ToBt(half));
    float smallest = std::min(half.x, std::min(half.y, half.z));
    // Bullet's usual margin of 0.04 would take up too much of a thin box. Half the smallest half
    // extent meets that value at 0.08 and shrinks from there: 0.02 gives 0.01.
    if (smallest < 0.08f) box->setMargin(smallest * 0.5f);
    return box;
}

// Uses the plain dimensions without MakeShape's minimum, so a flat box has volume 0.
float BoxCollider::Volume(Vector3 scale) const {
    Vector3 s = Vector3::Scale(size_, scale);
    return s.x * s.y * s.z;
}

SphereCollider::SphereCollider(float radius, Vector3 center) : radius_(std::fabs(radius)) { SetCenter(center); }

void SphereCollider::SetRadius(float r) {
    if (!std::isfinite(r)) {
        Log::Warning("SphereCollider '{}': refused a non-finite radius", GetName());
        return;
    }
    radius_ = std::fabs(r);
    ShapeChanged();
}

std::shared_ptr<btCollisionShape> SphereCollider::MakeShape(Vector3 scale) const {
    float r = radius_ * std::max(scale.x, std::max(scale.y, scale.z));
    return std::make_shared<btSphereShape>(std::max(r, 0.001f));
}

float SphereCollider::Volume(Vector3 scale) const {
    float r = radius_ * std::max(scale.x, std::max(scale.y, scale.z));
    return 4.0f / 3.0f * Mathf::PI * r * r * r;
}

// `direction` is the axis index 0, 1 or 2 for x, y or z. Clamping matters because it later indexes
// vectors directly.
CapsuleCollider::CapsuleCollider(float radius, float height, int direction, Vector3 center)
    : radius_(std::fabs(radius)), height_(std::fabs(height)), direction_(Mathf::Clamp(direction, 0, 2)) {
    SetCenter(center);
}

void CapsuleCollider::SetRadius(float r) {
    if (!std::isfinite(r)) return;
    radius_ = std::fabs(r);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (!std::isfinite(h)) return;
    height_ = std::fabs(h);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = Mathf::Clamp(axis, 0, 2);
    ShapeChanged();
}

std::shared_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vector3 scale) const {
    int a = direction_;
    float across = a == 0 ? std::max(scale.y, scale.z) : a == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
    float r = std::max(radius_ * across, 0.001f);
    // Bullet wants the distance between the cap centers, not the total height: height 2 with
    // radius 0.5 gives 1. The result is never negative, so a capsule too short for its radius
    // becomes a sphere of that radius.
    float cylinder = std::max(0.0f, height_ * scale[a] - 2 * r);
    if (a == 0) return std::make_shared<btCapsuleShapeX>(r, cylinder);
    if (a == 2) return std::make_shared<btCapsuleShapeZ>(r, cylinder);
    return std::make_shared<btCapsuleShape>(r, cylinder);
}

float CapsuleCollider::Volume(Vector3 scale) const {
    int a = direction_;
    float across = a == 0 ? std::max(scale.y, scale.z) : a == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
    float r = radius_ * across;
    float cylinder = std::max(0.0f, height_ * scale[a] - 2 * r);
    // Cylinder plus the two caps as one sphere, with pi r² factored out. Radius 0.5 and cylinder 1
    // give about 1.31.
    return Mathf::PI * r * r * (cylinder + 4.0f / 3.0f * r);
}

namespace {
/// owns the triangle data the Bullet mesh shape points into
struct OwnedMeshShape : btBvhTriangleMeshShape {
    std::unique_ptr<btTriangleMesh> mesh;
    // The base class is built first, so it reads the pointer before `m` is moved from; the heap
    // object itself does not move. The base also builds its search tree right here, so the mesh
    // must already hold all its triangles.
    OwnedMeshShape(std::unique_ptr<btTriangleMesh> m) : btBvhTriangleMeshShape(m.get(), true, true), mesh(std::move(m)) {}
};
} // namespace

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices) {
    std::vector<uint32_t> valid;
    valid.reserve(indices.size());
    // Whole triangles only: with 7 indices the last one is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // MakeShape looks vertices up without checking, so every index stored must be in range.
        // One bad index drops its triangle, not the mesh.
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size()) {
            Log::Warning("MeshCollider '{}': dropped a triangle with an index out of range", GetName());
            continue;
        }
        valid.insert(valid.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
    // Bad vertices are moved to the origin rather than erased, since erasing would shift the
    // indices of those after them.
    for (auto& v : vertices)
        if (!v.IsFinite()) v = Vector3{};
    vertices_ = std::move(vertices);
    indices_ = std::move(valid);
    ShapeChanged();
}

std::shared_ptr<btCollisionShape> MeshCollider::MakeShape(Vector3 scale) const {
    // A mesh without triangles still yields a shape, so callers never have to handle null.
    if (indices_.empty()) return std::make_shared<btEmptyShape>();
    auto mesh = std::make_unique<btTriangleMesh>(true, false);
    // Vertices are copied with the scale applied, so the shape does not depend on vertices_
    // afterwards, and a change of scale needs a new shape.
    for (size_t i = 0; i + 2 < indices_.size(); i += 3)
        mesh->addTriangle(ToBt(Vector3::Scale(vertices_[indices_[i]], scale)),
                          ToBt(Vector3::Scale(vertices_[indices_[i + 1]], scale)),
                          ToBt(Vector3::Scale(vertices_[indices_[i + 2]], scale)), false);
    return std::make_shared<OwnedMeshShape>(std::move(mesh));
}

// An estimate from the scaled bounding box, not the enclosed volume. The 0.01 minimum keeps flat
// meshes above zero: a 10 by 10 sheet counts as 1.
float MeshCollider::Volume(Vector3 scale) const {
    if (vertices_.empty()) return 0;
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    Vector3 s = Vector3::Scale(hi - lo, scale);
    return std::max(s.x, 0.01f) * std::max(s.y, 0.01f) * std::max(s.z, 0.01f);
}

} // namespace engine
