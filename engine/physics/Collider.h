#pragma once
// Colliders: the shapes of the physics world. A collider under a Rigidbody (on the
// body's object or any descendant) is part of that body; a collider with no
// Rigidbody above it is static. Shapes follow the object's world scale.

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionShape;

namespace engine {

namespace physics_detail {
struct Body;
}
class PhysicsWorld;

class Collider : public Behaviour {
public:
    ~Collider() override;

    /// a trigger reports OnTriggerEnter / Stay / Exit and pushes nothing
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);
    /// offset of the shape in the object's local space, metres (before scale)
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);

    /// the rigid body this collider belongs to; null for a static collider
    Rigidbody* attachedRigidbody() const;
    /// world-space box around the shape at the pose of its object
    Bounds bounds() const;
    /// the point of the shape nearest to `point`; `point` itself when it lies inside.
    /// Mesh colliders answer with their bounds.
    Vector3 ClosestPoint(Vector3 point) const;

    void OnEnable() override;
    void OnDisable() override;

    // ---- used by the physics world ----
    /// a Bullet shape for the current size and world scale
    virtual std::shared_ptr<btCollisionShape> MakeShape(Vector3 scale) const = 0;
    /// volume in cubic metres, for the centre of mass of a compound body
    virtual float Volume(Vector3 scale) const = 0;
    physics_detail::Body* body() const { return body_; }
    int childIndex() const { return childIndex_; }
    /// enabled on an active object, so part of the world
    bool registered() const { return registered_; }
    /// layer and enabled state as the last step saw them
    int cachedLayer = 0;

protected:
    /// rebuilds the shape in the world after a size change
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vector3 center_{};
    physics_detail::Body* body_ = nullptr;
    bool registered_ = false;
    bool refusedLogged_ = false;
    int childIndex_ = 0;
    uint64_t seenVersion_ = 0;
    /// the object's transform, kept at hand for the per-step checks
    Transform* xform_ = nullptr;
    Vector3 seenScale_{1, 1, 1};
    std::shared_ptr<btCollisionShape> shape_;
};

class BoxCollider final : public Collider {
public:
    explicit BoxCollider(Vector3 size = {1, 1, 1}, Vector3 center = {});
    /// full edge lengths, metres
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s);
    std::shared_ptr<btCollisionShape> MakeShape(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;

private:
    Vector3 size_;
};

class SphereCollider final : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f, Vector3 center = {});
    /// metres; may change at run time (the pick-up sphere grows)
    float radius() const { return radius_; }
    void SetRadius(float r);
    std::shared_ptr<btCollisionShape> MakeShape(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;

private:
    float radius_;
};

class CapsuleCollider final : public Collider {
public:
    /// direction: 0 = x, 1 = y, 2 = z
    explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int direction = 1, Vector3 center = {});
    float radius() const { return radius_; }
    void SetRadius(float r);
    /// total height including both caps, metres
    float height() const { return height_; }
    void SetHeight(float h);
    int direction() const { return direction_; }
    void SetDirection(int axis);
    std::shared_ptr<btCollisionShape> MakeShape(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;

private:
    float radius_, height_;
    int direction_;
};

/// A static triangle mesh (road pieces, terrain). Under a moving rigid body it still
/// collides, but only with other bodies' convex shapes, never with static meshes.
class MeshCollider final : public Collider {
public:
    MeshCollider() = default;
    /// triangles as index triples into `vertices` (object local space)
    void SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    std::shared_ptr<btCollisionShape> MakeShape(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<uint32_t> indices_;
};

} // namespace engine
