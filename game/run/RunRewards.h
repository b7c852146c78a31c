#pragma once
// What a run pays, and what it writes into the player record: the base reward, the
// three badges (kill, loot, time) and the finish bonus, the stage's badge counts, the
// next stage's unlock and the story's end. Plain functions over the run counters, the
// profile and the record, so that every rule can be checked without a scene.

#include "game/data/PlayerData.h"
#include "game/run/GameProfile.h"

#include <cstdint>
#include <string>

namespace game {

struct RunRewards {
    /// the run counters the rewards read
    struct Counters {
        int killCount = 0, zombieTotal = 0;
        int lootCount = 0, lootTotal = 0;
        /// G already collected from loot packs and the boss
        int lootG = 0;
        int bossKillCount = 0;
        /// loot packs deployed; only logged
        int lootPackTotal = 0;
    };

    /// what a finish pays
    struct Finish {
        int totalRewardG = 0;
        /// bonus × totalRewardG rounded (halves to even), set only for an earned badge
        int killBonus = 0, lootBonus = 0, timeBonus = 0;
        /// equals totalRewardG
        int vipBonus = 0;
        int totalBonusG = 0;
        /// the badge conditions held (a badge may be earned with a bonus of 0)
        bool killBadge = false, lootBadge = false, timeBadge = false;
        /// G credited in all
        int64_t paid() const { return int64_t{totalRewardG} + totalBonusG; }
    };

    /// G summed in 64 bits and held within the record's 32-bit money
    static int Saturate(int64_t g);
    /// adds `g` to the player's money, held at the record's limits rather than wrapping
    static void Pay(PlayerData& player, int64_t g);

    /// loot G + level reward + kills and boss; logs the run's stats and reward parts
    static int TotalRewardG(const GameProfile& profile, const Counters& c);
    /// the rewards of a finish with the dead bar at `deadBarFill`
    static Finish ForFinish(const GameProfile& profile, const Counters& c, float deadBarFill);
    /// a failed run earns its kills, boss and loot, never the level reward
    static int ForGameOver(const GameProfile& profile, const Counters& c);

    /// Writes a finish into the record: the money, the stage's badge counts (when the
    /// record holds the stage) and, for a campaign run, the new-stage flags, the next
    /// stage's record and the game's end. Returns the name of the stage it unlocked, or
    /// empty. Does not save.
    static std::string CreditFinish(PlayerData& player, const GameProfile& profile, const Finish& f, bool challenge);

    /// the first record of the stage, or null
    static PlayerData::Map* MapRecord(PlayerData& player, const std::string& name);
    /// the finish of the story's last stage, not yet told: only the story-end button leads on
    static bool ShowsStoryEnd(const PlayerData& player, const GameProfile& profile);
    /// the exit button is pointed out until the player first upgrades a vehicle
    static bool ShowsExitHint(const PlayerData& player);

    // ---- panel texts ----
    /// "+72G (20%)": one badge's bonus
    static std::string BonusLine(float bonus, int totalRewardG);
    /// "+362G (100%)": the finish bonus
    static std::string VipLine(int totalRewardG);
    /// "362G + 578G"
    static std::string TotalLine(int reward, int bonus);
    /// "80G"
    static std::string GameOverLine(int reward);
    /// the badge requirement as the badges' sentences show it: "65%"
    static std::string Requirement(float bonusRequirement);
};

} // namespace game
