#pragma once
// A driver for headless play: it holds the stick the way a careful player would,
// steering for the road's centre line, backing out when stuck, and pressing the reset
// button when the run shows it. It drives through the gamepad, like a player, and aims
// with the mouse: the sign on the nearest living body ahead, the button held while one
// is there.

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

#include <vector>

namespace engine {
class Camera;
}
namespace game {
class ShootingControl;
}

namespace deadline::app {

class Bot {
public:
    /// metres: on a boss stage, before the boss is down, the bot shoots only zombies this close
    static constexpr float kBossStageZombieRange = 18;
    /// share of the full ammunition below which zombies are left alone for the boss
    static constexpr float kBossAmmoReserve = 0.6f;
    /// the stick (x across, y along the road) for a vehicle at `position` moving at `velocity`
    static engine::Vector2 Steer(engine::Vector3 position, engine::Vector3 velocity);

    /// starts driving in the live runtime; call after the game scene is loaded
    void Attach(engine::Runtime& runtime);
    /// one decision; called at the start of every frame
    void Step();

    /// seconds spent backing out so far
    float reversing() const { return reverseLeft_; }
    int resets() const { return resets_; }
    /// frames in which the bot held fire on a target
    int aimedFrames() const { return aimedFrames_; }

    /// share of the vehicle's top speed above which the bot coasts
    static constexpr float kCruiseShare = 0.85f;
    /// stick deflection while coasting: enough to steer, little throttle
    static constexpr float kCoastStick = 0.05f;

private:
    /// aims at the boss while it can be locked on and is in sight; false when it is not
    bool AimAtBoss(engine::Camera& cam, game::ShootingControl& aim);
    /// moves the mouse onto the nearest living body ahead and holds the button on it
    void Aim();

    struct Candidate {
        float distance;
        engine::Vector2 screen;
    };
    std::vector<engine::Collider*> nearby_;
    std::vector<Candidate> candidates_;
    int aimedFrames_ = 0;
    float stuckTime_ = 0;
    float reverseLeft_ = 0;
    int resets_ = 0;
};

} // namespace deadline::app
