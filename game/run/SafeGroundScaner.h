#pragma once
// SafeGroundScaner: finds level, solid ground near a point for a vehicle reset.
//
// StartScan sets off six searches from the start point that step sideways, left and
// right in strides of 1, 3 and 5 m; a search that leaves the band |x| ≤ xLimit comes
// back to the start's x one metre farther along the road. Each search tests one spot
// per frame; the first safe spot found is raised through onSafePositionFound (at the
// height of the highest ground under it) and ends every search of this scanner, also
// those of an earlier StartScan still running.
//
// A spot is tested by sweeping a grid of resolution × resolution boxes over a
// size.x × size.y area down `direction`: it is safe when something was hit, enough of
// the hits lie on land layers, and the ground between the hits is not too steep.

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/Events.h"

#include <vector>

namespace game {

class SafeGroundScaner : public engine::Behaviour {
public:
    using Event = engine::ui::Event<engine::Vector3>;

    /// what the probe boxes collide with
    int checkLayer = ~0;
    /// layers that count as land
    int landLayer = ~0;
    /// metres each box is swept
    float maxDistance = 100;
    /// largest height difference per metre between the first hit and any other
    float maxSlope = 0.2f;
    /// metres: width (x) and depth (y, along z) of the probed area
    engine::Vector2 size{1, 1};
    /// the search stays within -xLimit <= x <= xLimit
    float xLimit = 10;
    /// the area is a resolution × resolution grid of boxes; below 1 nothing is probed
    int resolution = 3;
    engine::Vector3 direction{0, -1, 0};
    /// the hits of the last test, far row first, left to right
    std::vector<engine::RaycastHit> hits;
    /// raised with the position found
    Event onSafePositionFound;

    void StartScan(engine::Vector3 startPosition);
    bool IsSafeGround(engine::Vector3 position);
    /// one search: tests a spot per frame, moving by `step`
    engine::Coroutine Scan(engine::Vector3 startPosition, engine::Vector3 step);

    /// spots found since created
    int foundCount() const { return found_; }

private:
    /// grows with every spot found, so that a StartScan whose first search already
    /// found a spot starts no more
    int found_ = 0;
};

} // namespace game
