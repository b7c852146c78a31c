#pragma once
// The game camera: behind and above the player's vehicle, catching up smoothly so
// that bumps and landings do not shake the view.

#include "engine/core/Engine.h"

namespace content::scenes {

class CameraFollow : public engine::Behaviour {
public:
    /// metres behind and above the vehicle
    float distance = 9;
    float height = 4.2f;
    /// metres ahead of the vehicle the camera looks at, and how high
    float lookAhead = 6;
    float lookHeight = 1.2f;
    /// 1/s: how fast the camera closes the gap to where it wants to be
    float positionSharpness = 5;
    float aimSharpness = 8;
    /// 0 keeps the camera looking down the road, 1 fully behind the vehicle's heading
    float headingShare = 0.45f;

    /// where the camera wants to be for a vehicle at `pos` facing `forward`
    engine::Vector3 Desired(engine::Vector3 pos, engine::Vector3 forward) const;
    void LateUpdate() override;

private:
    engine::Vector3 aim_{};
    bool placed_ = false;
};

/// Keeps its object level with the camera along the road (borders, far scenery).
class FollowAlongRoad : public engine::Behaviour {
public:
    /// metres the object snaps by, so that its pattern does not seem to slide
    float step = 10;
    void LateUpdate() override;
};

} // namespace content::scenes
