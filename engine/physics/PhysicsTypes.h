#pragma once
// Small value types shared by the physics API: layer masks, force modes, query
// options, bounds and ray hits.

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// A set of physics layers (bit n = layer n). Converts to and from a plain int.
struct LayerMask {
    int value = ~0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }

    static constexpr LayerMask Everything() { return LayerMask(~0); }
    static constexpr LayerMask Nothing() { return LayerMask(0); }
    /// the mask of the given layers: LayerMask::Of(3, 6, 17)
    template <class... L>
    static constexpr LayerMask Of(L... layers) {
        return LayerMask(static_cast<int>((0u | ... | (1u << static_cast<unsigned>(layers)))));
    }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && ((static_cast<unsigned>(value) >> layer) & 1u);
    }
};

enum class ForceMode {
    Force,          ///< newtons, spread over one physics step
    Acceleration,   ///< metres per second squared, whatever the mass
    Impulse,        ///< newton seconds, at once
    VelocityChange  ///< metres per second, at once, whatever the mass
};

enum class QueryTriggerInteraction {
    UseGlobal, ///< Physics::queriesHitTriggers decides (false by default)
    Ignore,
    Collide
};

/// Axes a rigid body may not move along or turn about (world axes).
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

/// An axis-aligned box in world space.
struct Bounds {
    Vector3 center;
    /// half the size
    Vector3 extents;

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(Vector3 p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
};

/// What a ray or sweep struck. The pointers stay valid until the end of the frame.
struct RaycastHit {
    /// world point of the hit (for a sweep: on the struck collider's surface)
    Vector3 point;
    /// surface normal at the hit, pointing back toward the caster
    Vector3 normal;
    /// metres from the origin along the direction
    float distance = 0;
    Collider* collider = nullptr;
    /// the struck collider's rigid body, or null for a static collider
    Rigidbody* rigidbody = nullptr;
    /// the rigid body's transform, or the collider's when it has none
    Transform* transform = nullptr;
};

} // namespace engine
