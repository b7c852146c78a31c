/*
 * Looks for a reset spot with several coroutines that step away from one start point and test the
 * ground by box sweeps. The tests share hits, which each one overwrites, so Scan must read the
 * heights right after its own test, before it yields.
 */
#include "game/run/SafeGroundScaner.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

void SafeGroundScaner::StartScan(Vector3 startPosition) {
    const int foundBefore = found_;
    for (float stride : {-1.0f, -3.0f, -5.0f, 1.0f, 3.0f, 5.0f}) {
        // a search's first test runs at once; once one has found a spot the rest would only repeat it
        if (found_ != foundBefore) break;
        StartCoroutine(Scan(startPosition, {stride, 0, 0}));
    }
}

Coroutine SafeGroundScaner::Scan(Vector3 startPosition, Vector3 step) {
    Vector3 p = startPosition;
    for (;;) {
        if (IsSafeGround(p)) {
            float y = -999;
            for (const RaycastHit& h : hits) y = std::max(y, h.point.y);
            ++found_;
            onSafePositionFound.Invoke({p.x, y, p.z});
            StopAllCoroutines();
            co_return;
        }
        p = p + step;
        // Only z carries over. From x 0 with a stride of 3 and a limit of 10 the search tests 0,
        // 3, 6 and 9; 12 is outside, so it goes on at x 0, one metre farther.
        if (p.x < -xLimit || p.x > xLimit) p = {startPosition.x, startPosition.y, p.z + 1};
        co_await NextFrame{};
    }
}

bool SafeGroundScaner::IsSafeGround(Vector3 p) {
    hits.clear();
    if (resolution >= 1) {
        const float cw = size.x / static_cast<float>(resolution);
        const float cd = size.y / static_cast<float>(resolution);
        const Vector3 half{cw / 2, 0.5f, cd / 2};
        for (int i = 0; i < resolution; ++i)
            for (int j = 0; j < resolution; ++j) {
                Vector3 centre{p.x - size.x / 2 + cw / 2 + cw * static_cast<float>(j), p.y,
                               p.z + size.y / 2 - cd / 2 - cd * static_cast<float>(i)};
                RaycastHit hit;
                if (Physics::BoxCast(centre, half, direction, hit, Quaternion::identity(), maxDistance, checkLayer))
                    hits.push_back(hit);
            }
    }
    const int n = static_cast<int>(hits.size());
    if (n == 0) return false;
    const RaycastHit& first = hits.front();
    int land = 0;
    float slope = 0;
    for (int k = 1; k < n; ++k) {
        const RaycastHit& h = hits[static_cast<size_t>(k)];
        // The distance runs along the line between the points, not along the ground: a rise of 0.1
        // m between points 1 m apart gives a slope of 0.1, and a sheer step gives 1.
        const float apart = Vector3::Distance(h.point, first.point);
        // two boxes that met the same point say nothing about the slope
        if (apart > 1e-5f) slope = std::max(slope, std::abs(h.point.y - first.point.y) / apart);
        const int layer = h.collider ? h.collider->gameObject()->layer : 0;
        if (landLayer & (1 << layer)) ++land;
    }
    return land >= n / 5 && slope <= maxSlope;
}

} // namespace game
