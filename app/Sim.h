#pragma once
// One headless run of a stage with the bot at the wheel, as `deadline sim` plays it.

#include "app/Bot.h"
#include "game/data/PlayerData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace deadline::app {

struct SimRun {
    std::string stage = "1.1";
    /// empty keeps the record's vehicle
    std::string vehicle;
    uint64_t seed = 0;
    /// seconds of game time after which the run counts as not ended; 0: from the stage
    float timeBound = 0;
    /// how the bot drives
    BotStyle style;
    /// called at the start of every frame of the run, when set (tests stir the effects with it)
    std::function<void()> onFrame;
};

struct SimResult {
    std::string stage;
    uint64_t seed = 0;
    bool started = false;
    /// why the run did not start
    std::string error;
    bool finished = false;
    bool gameOver = false;
    /// health, fell, band or fuel
    std::string reason;
    /// seconds of running time, and of game time simulated in all
    float time = 0;
    float simulated = 0;
    /// z reached by the vehicle, metres
    float distance = 0;
    int piecesLaid = 0;
    int64_t moneyBefore = 0, moneyAfter = 0;
    /// what the end paid: the base reward and the bonuses of a finish
    int totalRewardG = 0, killBonus = 0, lootBonus = 0, timeBonus = 0, vipBonus = 0, totalBonusG = 0;
    /// badges the finish earned: "kill", "loot", "time"
    std::vector<std::string> badges;
    /// z of the dead line when the run was left, metres
    float deadLineZ = 0;
    /// resets carried out
    int resets = 0;
    /// zombies spawned and killed
    int zombiesSpawned = 0, kills = 0;
    /// uses of the vehicle's skill, and bodies its blasts or reel destroyed
    int skillUses = 0, skillKills = 0;
    /// health the vehicle lost to zombie claws, crashes and the dead line
    float damageAttack = 0, damageCrash = 0, damageDeadLine = 0;
    /// some zombie clung to the vehicle
    bool zombieClung = false;
    /// where every body on the road lay when the run was left (the hips of a ragdoll),
    /// in the order the bodies were made
    std::vector<std::array<float, 3>> bodyPositions;
    /// packs laid on the road and picked up, by kind: repair, fuel, ammunition, loot
    std::array<int, 4> packsPlaced{}, packsCollected{};
    /// G the loot packs (and the boss) paid during the run
    int lootG = 0;
    /// the vehicle's fuel when the run was left, and the lowest it reached while running
    float fuelEnd = 0, fuelLowest = 0;
    float timeBound = 0;
    /// the gun: shots fired, shots that struck a shootable part, ammunition spent
    int shotsFired = 0, shotHits = 0;
    /// the boss: deployed, shot down, what it paid; damage the vehicle took from it
    bool bossDeployed = false, bossKilled = false;
    int bossReward = 0;
    float damageBoss = 0;
    /// bombs and mines that went off and vomit reports that hurt, and their damage
    int bombs = 0, mines = 0, vomits = 0;
    float damageBomb = 0, damageMine = 0, damageVomit = 0;
    float ammoUsed = 0;
    /// the run ended (finish or game over) within its time bound
    bool ended() const { return started && (finished || gameOver); }
};

/// A challenge played headless from a new one: lap after lap with carry-over.
struct ChallengeRun {
    /// empty keeps the record's vehicle
    std::string vehicle;
    uint64_t seed = 0;
    /// laps to play at most; 0: until the first game over
    int laps = 0;
    /// wall-clock seconds to wait after a lap for the service's answer to its log
    float answerWait = 2;
    /// called after each lap, before the next one loads (tests)
    std::function<void(const struct ChallengeLap&)> afterLap;
};

struct ChallengeLap {
    /// 1 for the first lap
    int index = 0;
    SimResult run;
    /// the stage profile of the lap, and its lap number (laps passed over the lap profiles)
    std::string profile;
    int lapNumber = 0;
    /// the log the lap posted, with the challenge's running totals
    game::PlayerData::VehicleData::Challenge log;
    bool posted = false;
    /// the service answered below 400
    bool accepted = false;
    std::string answer;
};

/// Plays a challenge in one fresh runtime. The data folder must be set before.
std::vector<ChallengeLap> PlayChallenge(const ChallengeRun& run);

/// the time bound of a stage: twice what the minimum pace allows, and a minute
float StageTimeBound(int length, float minKPH);

/// Plays the game scene just loaded in `rt` until its run ends (and a few seconds more, so
/// that what the end pays is in the record) or `r.timeBound` seconds of game time pass.
void PlayLoaded(engine::Runtime& rt, SimResult& r);

/// Plays one run in a fresh runtime. The data folder must be set before.
SimResult PlayStage(const SimRun& run);

} // namespace deadline::app
