#pragma once
// One headless run of a stage with the bot at the wheel, as `deadline sim` plays it.

#include "app/Bot.h"

#include <array>
#include <cstdint>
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
    /// packs laid on the road and picked up, by kind: repair, fuel, ammunition, loot
    std::array<int, 4> packsPlaced{}, packsCollected{};
    /// G the loot packs (and the boss) paid during the run
    int lootG = 0;
    /// the vehicle's fuel when the run was left, and the lowest it reached while running
    float fuelEnd = 0, fuelLowest = 0;
    float timeBound = 0;
    /// the run ended (finish or game over) within its time bound
    bool ended() const { return started && (finished || gameOver); }
};

/// the time bound of a stage: twice what the minimum pace allows, and a minute
float StageTimeBound(int length, float minKPH);

/// Plays one run in a fresh runtime. The data folder must be set before.
SimResult PlayStage(const SimRun& run);

} // namespace deadline::app
