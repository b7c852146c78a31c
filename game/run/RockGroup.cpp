/*
 * Freezes the pile's bodies at Start and frees them together when the vehicle comes within reach.
 */
#include "game/run/RockGroup.h"

#include "game/vehicle/Vehicle.h"

#include "engine/physics/Rigidbody.h"

namespace game {

using namespace engine;

void RockGroup::Start() {
    for (Rigidbody* rb : gameObject()->GetComponentsInChildren<Rigidbody>(true)) {
        rb->SetIsKinematic(true);
        childRbList.emplace_back(rb);
    }
}

void RockGroup::Update() {
    Vector3 ahead = Vehicle::futurePosition;
    if (transform()->position().z >= ahead.z + kReleaseDistance) return;
    for (auto& rb : childRbList)
        if (rb) {
            rb->SetIsKinematic(false);
            rb->WakeUp();
        }
    // Removes the component, not its object: the rocks stay to fall, and the release happens once.
    Destroy(this);
}

} // namespace game
