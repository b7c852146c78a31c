/*
 * Moves the camera in LateUpdate toward a point behind and above the player's vehicle, and turns
 * it to a smoothed aim point ahead of it. Heading mixes world +z with the vehicle's direction and
 * shapes both points. FollowAlongRoad shifts its object by whole steps of the main camera's z.
 */
#include "content/scenes/CameraFollow.h"

#include "game/run/GameController.h"

#include "engine/render/Camera.h"

#include <cmath>

namespace content::scenes {

using namespace engine;
using game::GameController;

namespace {
// Height is dropped, so pitch does not tilt the result. Facing +x with share 0.45 gives (0.45, 0,
// 0.55) before normalizing; facing -z with share 0.5 cancels out and falls back to +z.
Vector3 Heading(Vector3 forward, float share) {
    Vector3 flat{forward.x, 0, forward.z};
    if (flat.magnitude() < 1e-3f) flat = Vector3::forward();
    Vector3 h = Vector3::Lerp(Vector3::forward(), flat.normalized(), share);
    return h.magnitude() < 1e-3f ? Vector3::forward() : h.normalized();
}
} // namespace

Vector3 CameraFollow::Desired(Vector3 pos, Vector3 forward) const {
    return pos - Heading(forward, headingShare) * distance + Vector3::up() * height;
}

void CameraFollow::LateUpdate() {
    game::Vehicle* v = GameController::playerVehicle.get();
    if (!v) return;
    Transform* target = v->transform();
    Vector3 pos = target->position();
    Vector3 heading = Heading(target->forward(), headingShare);
    Vector3 want = Desired(pos, target->forward());
    Vector3 aim = pos + heading * lookAhead + Vector3::up() * lookHeight;
    float dt = Time::deltaTime;
    // The first frame with a vehicle jumps into place instead of gliding in; later frames with no
    // elapsed time keep position and aim.
    if (!placed_ || dt <= 0) {
        if (!placed_) {
            transform()->SetPosition(want);
            aim_ = aim;
            placed_ = true;
        }
    } else {
        // frame-rate independent smoothing
        transform()->SetPosition(Vector3::Lerp(transform()->position(), want, 1 - std::exp(-positionSharpness * dt)));
        aim_ = Vector3::Lerp(aim_, aim, 1 - std::exp(-aimSharpness * dt));
    }
    transform()->LookAt(aim_);
}

void FollowAlongRoad::LateUpdate() {
    Camera* cam = Camera::main();
    if (!cam || step <= 0) return;
    Vector3 p = transform()->position();
    // With step 10, a camera at z 27 gives 20 and one at -3 gives -10.
    float z = std::floor(cam->transform()->position().z / step) * step;
    if (p.z != z) transform()->SetPosition({p.x, p.y, z});
}

} // namespace content::scenes
