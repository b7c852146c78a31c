#pragma once
// A camera dolly: a path of waypoints, a cart that rides it, and a follower that
// keeps an object on the cart while it looks at a target.
//
// Positions on a path are in path units: waypoint i sits at i, and halfway
// between waypoints 1 and 2 is 1.5. A looped path wraps (n waypoints: position n
// is waypoint 0 again); an open one stops at its ends.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {

class Transform;

class DollyPath : public Behaviour {
public:
    /// in the path object's own space
    std::vector<Vector3> waypoints;
    /// joins the last waypoint back to the first
    bool looped = false;
    /// Catmull-Rom through the waypoints (true) or straight segments
    bool smooth = true;

    float MinPos() const { return 0; }
    /// n for a looped path, n - 1 for an open one
    float MaxPos() const;
    /// wraps (looped) or clamps (open) a position into the path
    float StandardizePos(float pos) const;
    /// world-space point and unit direction of travel at `pos`
    Vector3 EvaluatePosition(float pos) const;
    Vector3 EvaluateTangent(float pos) const;
    Quaternion EvaluateOrientation(float pos) const;
    /// world-space length, summed over short steps
    float PathLength(int stepsPerSegment = 16) const;

private:
    Vector3 LocalPoint(float pos) const;
    Vector3 Waypoint(int i) const;
};

class DollyCart : public Behaviour {
public:
    Ref<DollyPath> path;
    /// path units
    float position = 0;
    /// path units per second; the sign is the direction
    float speed = 0;
    /// also turn the cart along the path
    bool alignToPath = true;

    /// places the cart at `pos` now
    void SetCartPosition(float pos);
    void Update() override;
    void Start() override { SetCartPosition(position); }
};

/// Keeps its object at `follow` (plus an offset in world axes) and turned toward
/// `lookAt`, after the frame's movers have run.
class DollyFollower : public Behaviour {
public:
    Ref<Transform> follow;
    Vector3 followOffset{};
    Ref<Transform> lookAt;

    void LateUpdate() override;
};

} // namespace engine
