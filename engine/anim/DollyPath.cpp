/*
 * A path position is first wrapped or clamped, then split into a segment index and a fraction,
 * interpolated in local space and moved to world space by the path's transform. Tangent,
 * orientation and length are all derived from such sampled points. DollyCart advances a position
 * and places itself through these methods, and DollyFollower then copies and aims from transforms
 * in LateUpdate.
 */
#include "engine/anim/DollyPath.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace engine {

float DollyPath::MaxPos() const {
    int n = static_cast<int>(waypoints.size());
    if (n < 2) return 0;
    return static_cast<float>(looped ? n : n - 1);
}

float DollyPath::StandardizePos(float pos) const {
    float max = MaxPos();
    if (max <= 0 || !std::isfinite(pos)) return 0;
    if (looped) {
        float r = std::fmod(pos, max);
        if (r < 0) r += max;
        // Adding max to a tiny negative remainder can round to max itself, which must wrap to 0.
        return r >= max ? 0 : r;
    }
    return Mathf::Clamp(pos, 0.0f, max);
}

Vector3 DollyPath::Waypoint(int i) const {
    int n = static_cast<int>(waypoints.size());
    // The second modulo handles negative indices: with n = 4, -1 gives (-1 + 4) % 4 = 3.
    if (looped) i = ((i % n) + n) % n;
    else i = Mathf::Clamp(i, 0, n - 1);
    return waypoints[static_cast<size_t>(i)];
}

Vector3 DollyPath::LocalPoint(float pos) const {
    if (waypoints.empty()) return {};
    if (waypoints.size() == 1) return waypoints[0];
    pos = StandardizePos(pos);
    int i = static_cast<int>(std::floor(pos));
    // The end of an open path belongs to its last segment: with 4 waypoints, position 3 becomes i
    // = 2 and t = 1.
    if (!looped && i >= static_cast<int>(waypoints.size()) - 1) i = static_cast<int>(waypoints.size()) - 2;
    float t = pos - static_cast<float>(i);
    Vector3 p1 = Waypoint(i), p2 = Waypoint(i + 1);
    if (!smooth) return Vector3::LerpUnclamped(p1, p2, t);
    // On an open path Waypoint clamps these neighbours, so an end point is used twice.
    Vector3 p0 = Waypoint(i - 1), p3 = Waypoint(i + 2);
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

Vector3 DollyPath::EvaluatePosition(float pos) const { return transform()->TransformPoint(LocalPoint(pos)); }

Vector3 DollyPath::EvaluateTangent(float pos) const {
    const float h = 1e-3f;
    float a = pos - h, b = pos + h;
    if (!looped) {
        // At an open end the difference becomes one-sided.
        a = std::max(a, 0.0f);
        b = std::min(b, MaxPos());
    }
    return (EvaluatePosition(b) - EvaluatePosition(a)).normalized();
}

Quaternion DollyPath::EvaluateOrientation(float pos) const {
    Vector3 t = EvaluateTangent(pos);
    // Coinciding samples give no direction, so the path object's own rotation is used.
    return t.sqrMagnitude() > 0 ? Quaternion::LookRotation(t, Vector3::up()) : transform()->rotation();
}

float DollyPath::PathLength(int stepsPerSegment) const {
    float max = MaxPos();
    int steps = std::max(1, static_cast<int>(max) * std::max(1, stepsPerSegment));
    float len = 0;
    Vector3 prev = EvaluatePosition(0);
    for (int i = 1; i <= steps; ++i) {
        // the last point of a looped path is its first again
        float pos = max * static_cast<float>(i) / static_cast<float>(steps);
        Vector3 p = transform()->TransformPoint(i == steps && looped ? Waypoint(0) : LocalPoint(pos));
        len += Vector3::Distance(prev, p);
        prev = p;
    }
    return len;
}

void DollyCart::SetCartPosition(float pos) {
    DollyPath* p = path.get();
    if (!p) {
        position = pos;
        return;
    }
    // Storing the standardized value keeps a looping cart's position from growing without limit.
    position = p->StandardizePos(pos);
    Transform* t = transform();
    if (alignToPath) t->SetPositionAndRotation(p->EvaluatePosition(position), p->EvaluateOrientation(position));
    else t->SetPosition(p->EvaluatePosition(position));
}

// Runs even at speed 0, so the cart also follows a path that moves.
void DollyCart::Update() { SetCartPosition(position + speed * Time::deltaTime); }

void DollyFollower::LateUpdate() {
    Transform* t = transform();
    // Move first: the direction to lookAt depends on the new position.
    if (Transform* f = follow.get()) t->SetPosition(f->position() + followOffset);
    if (Transform* l = lookAt.get()) t->LookAt(l->position());
}

} // namespace engine
