#pragma once
// Whether a vehicle on show can be seen: its parts, or the circle it sweeps while it turns,
// projected by the main camera onto the 1280 x 720 screen.

#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace framing_test {

using namespace engine;

/// Where a vehicle can be seen: every point of `points` lies between `left` and `right`
/// (by default: on screen, left of a card there) and between `bottom` and `top` (by
/// default: above the button row). Names the first point that does not.
inline testing::AssertionResult InView(const game::Vehicle* v, const std::vector<Vector3>& points, float right,
                                       float left = 0, float bottom = 80, float top = 720) {
    const Camera* cam = Camera::main();
    if (!cam) return testing::AssertionFailure() << "no camera";
    for (const Vector3& p : points) {
        const Vector3 s = cam->WorldToScreenPoint(p);
        if (s.z <= 0 || s.x < left || s.x > right || s.y < bottom || s.y > top)
            return testing::AssertionFailure() << v->gameObject()->name << " reaches (" << s.x << ", " << s.y
                                               << ") on screen, outside x " << left << ".." << right << ", y "
                                               << bottom << ".." << top;
    }
    return testing::AssertionSuccess();
}

/// the corners of every part's bounds
inline std::vector<Vector3> Corners(const game::Vehicle* v) {
    std::vector<Vector3> out;
    for (Renderer* r : v->gameObject()->GetComponentsInChildren<Renderer>()) {
        const MeshBounds b = r->bounds();
        for (float x : {b.min.x, b.max.x})
            for (float y : {b.min.y, b.max.y})
                for (float z : {b.min.z, b.max.z}) out.push_back({x, y, z});
    }
    return out;
}

/// the circle a vehicle turning on its spot sweeps, at the ground and at its roof
inline std::vector<Vector3> Sweep(const game::Vehicle* v) {
    const Vector3 at = v->transform()->position();
    float radius = 0, top = 0;
    for (const Vector3& c : Corners(v)) {
        radius = std::max(radius, Vector2{c.x - at.x, c.z - at.z}.magnitude());
        top = std::max(top, c.y);
    }
    std::vector<Vector3> out;
    for (int k = 0; k < 24; ++k) {
        const float a = 2 * 3.14159265f * static_cast<float>(k) / 24;
        for (float y : {at.y, top}) out.push_back({at.x + radius * std::cos(a), y, at.z + radius * std::sin(a)});
    }
    return out;
}

} // namespace framing_test
