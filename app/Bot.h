#pragma once
// A driver for headless play: it holds the stick the way a careful player would,
// steering for the road's centre line (or for a pack it needs that lies ahead on the
// road), backing out when stuck, and pressing the reset button when the run shows it.
// It drives through the gamepad, like a player, and aims with the mouse: the sign on the
// nearest living body ahead, the button held while one is there.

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

struct BotStyle {
    /// near the top speed, ease off the throttle (false: the stick stays pushed all the way)
    bool coast = true;
    /// steer for the packs the vehicle needs (false: keep to the line, and steer clear of fuel
    /// packs in the way, as a player who never takes fuel would)
    bool seekPacks = true;
};

class Bot {
public:
    /// metres: on a boss stage, before the boss is down, only zombies this close ahead and this
    /// near the vehicle's line are shot
    static constexpr float kBossStageZombieRange = 20;
    static constexpr float kBossStageLane = 5;
    /// the reserve of shots kept for a boss still to come or still flying: the hits its
    /// health takes with the vehicle's gun, times this for misses, plus kBossSpareShots
    static constexpr float kBossMissFactor = 1.3f;
    static constexpr int kBossSpareShots = 4;
    explicit Bot(BotStyle style = {}) : style_(style) {}

    /// the stick (x across, y along the road) for a vehicle at `position` moving at `velocity`
    static engine::Vector2 Steer(engine::Vector3 position, engine::Vector3 velocity);
    /// the same, for a line toward the point (x, z) instead of the centre line
    static engine::Vector2 SteerTo(engine::Vector3 position, engine::Vector3 velocity, float x, float z);
    /// Whether a pack of `type` (a Supplement::Type) helps now: fuel, health or ammunition
    /// below half, any loot.
    static bool Needs(int type);
    /// shots to keep for the stage's boss (0: none to come, or it is down)
    static int BossReserve();
    /// The pack to go for: of those the vehicle needs that lie ahead within a turn it can
    /// make, on its level, with ground and nothing to crash into (nor zombies) on the way,
    /// around it and on the way back to the centre line, the nearest one that restores a
    /// resource, else the nearest loot; false when there is none.
    bool FindPack(engine::Vector3 position, engine::Vector3& pack);

    /// The nearest mine ahead, within 30 m, that the vehicle's line would take it over;
    /// false when there is none. `aside` is the x to pass it at: beside it, on the side
    /// with more road.
    bool FindMine(engine::Vector3 position, engine::Vector3& mine, float& aside);

    /// The nearest fuel pack ahead (up to 60 m) or still beside the vehicle that its pick-up
    /// sphere would touch on its way back to the centre line; false when there is none.
    /// `aside` is the x to pass it at: clear of the sphere on the side nearer the centre if
    /// there is ground there, else on the other, else as far off it as the ground allows.
    bool FindFuelPack(engine::Vector3 position, engine::Vector3& pack, float& aside);

    /// starts driving in the live runtime; call after the game scene is loaded
    void Attach(engine::Runtime& runtime);
    /// one decision; called at the start of every frame
    void Step();

    /// seconds spent backing out so far
    float reversing() const { return reverseLeft_; }
    int resets() const { return resets_; }
    /// frames in which the bot held fire on a target
    int aimedFrames() const { return aimedFrames_; }
    /// times the bot pressed the skill button
    int skillPresses() const { return skillPresses_; }

    /// share of the vehicle's top speed above which the bot coasts
    static constexpr float kCruiseShare = 0.85f;
    /// stick deflection while coasting straight: inside the pad's dead zone, so no throttle
    static constexpr float kCoastStick = 0.05f;
    /// stick deflection while coasting through a turn: past the pad's dead zone, so it steers
    static constexpr float kSteerStick = 0.22f;
    /// metres beside a mine's centre that the bot passes it (its trigger reaches 1.1 m, the car ~1)
    static constexpr float kMineClearance = 3;
    /// metres short of a pack's line, toward the centre, that the bot aims (the pick-up reach is wider)
    static constexpr float kReachMargin = 1.5f;
    /// metres kept between the pick-up sphere and a fuel pack's trigger while passing it
    static constexpr float kFuelPackClearance = 1;
    /// sideways share of the wanted direction below which coasting goes straight on
    static constexpr float kStraight = 0.1f;

private:
    /// aims at the boss while it can be locked on and is in sight; false when it is not
    bool AimAtBoss(engine::Camera& cam, game::ShootingControl& aim);
    /// moves the mouse onto the nearest living body ahead and holds the button on it
    void Aim();
    /// presses the skill button (the pad's south button) when the skill is ready and
    /// useful: rockets or a shell at a group of zombies ahead, the turbo held on a clear
    /// road while the dead line is close
    void UseSkill();
    /// ammunition one use of the vehicle's rocket or shell skill costs; 0 for other skills
    static int SkillAmmo();
    bool skillHeld_ = false;
    int skillPresses_ = 0;

    BotStyle style_;
    struct Candidate {
        float distance;
        engine::Vector2 screen;
    };
    std::vector<engine::Collider*> nearby_;
    /// the x of the fuel packs FindFuelPack saw ahead, and how far off them it keeps
    std::vector<float> fuelPacksX_;
    float fuelClearance_ = 0;
    /// whether a fuel pack FindFuelPack saw would be touched at x
    bool FuelPackNear(float x) const;
    std::vector<Candidate> candidates_;
    int aimedFrames_ = 0;
    float stuckTime_ = 0;
    float reverseLeft_ = 0;
    int resets_ = 0;
    /// seconds since the car last came down from a reset's lift
    float sinceLanding_ = 0;
};

} // namespace deadline::app
