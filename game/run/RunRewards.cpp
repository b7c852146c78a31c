/*
 * Turns a run's counters and its stage profile into G and writes the outcome into the player
 * record. ForFinish builds a Finish that CreditFinish then pays and books; ForGameOver works out
 * an amount but leaves the paying to its caller. Sums are made in 64 bits and pass through
 * Saturate on their way back to int.
 */
#include "game/run/RunRewards.h"

#include "engine/core/Engine.h"
#include "engine/ui/NumberFormat.h"

#include <algorithm>
#include <limits>

namespace game {

using namespace engine;

namespace {
int Share(float bonus, int total) { return Mathf::RoundToInt(bonus * static_cast<float>(total)); }
/// G of kills, the boss and loot, in 64 bits
int64_t KillAndLootG(const GameProfile& profile, const RunRewards::Counters& c) {
    // Each count is widened before it is multiplied: 3000 kills at 1000000 G make 3 billion, more
    // than an int holds.
    return int64_t{c.lootG} + int64_t{c.killCount} * profile.killReward + int64_t{c.bossKillCount} * profile.bossReward;
}
} // namespace

int RunRewards::Saturate(int64_t g) {
    return static_cast<int>(std::clamp<int64_t>(g, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void RunRewards::Pay(PlayerData& player, int64_t g) { player.money = Saturate(int64_t{player.money} + g); }

int RunRewards::TotalRewardG(const GameProfile& profile, const Counters& c) {
    Log::Info("Stats - Kill: {}/{}, Loot: {}/{}", c.killCount, c.zombieTotal, c.lootCount, c.lootPackTotal);
    // The Kill figure includes the boss reward, since only the loot is taken off.
    Log::Info("Reward - Level: {}, Kill: {}, Loot: {}", profile.levelReward, KillAndLootG(profile, c) - c.lootG, c.lootG);
    return Saturate(KillAndLootG(profile, c) + profile.levelReward);
}

RunRewards::Finish RunRewards::ForFinish(const GameProfile& profile, const Counters& c, float deadBarFill) {
    Finish f;
    f.totalRewardG = TotalRewardG(profile, c);
    // The finish bonus repeats the whole reward, so a finish without a badge still pays double:
    // 362 G becomes 724.
    f.vipBonus = f.totalRewardG;
    const float need = profile.bonusRequirement;
    // strictly more than the share asked for: killing 13 of 20 at 65 % is not enough
    f.killBadge = need * static_cast<float>(c.zombieTotal) < static_cast<float>(c.killCount);
    // Strict as well: on a stage without loot 0 < 0 fails, so no badge is earned.
    f.lootBadge = need * static_cast<float>(c.lootTotal) < static_cast<float>(c.lootCount);
    f.timeBadge = deadBarFill < need;
    // Each badge takes its share of the same base: 0.2 of 362 is 72.4, rounded to 72. Three badges
    // make 216, and with the finish bonus of 362 the total is 578.
    if (f.killBadge) f.killBonus = Share(profile.bonus, f.totalRewardG);
    if (f.lootBadge) f.lootBonus = Share(profile.bonus, f.totalRewardG);
    if (f.timeBadge) f.timeBonus = Share(profile.bonus, f.totalRewardG);
    f.totalBonusG = Saturate(int64_t{f.killBonus} + f.lootBonus + f.timeBonus + f.vipBonus);
    return f;
}

int RunRewards::ForGameOver(const GameProfile& profile, const Counters& c) {
    TotalRewardG(profile, c); // for its log lines
    return Saturate(KillAndLootG(profile, c));
}

// The pointer leads into mapList, and adding a record may move the list, so use it before any
// push_back.
PlayerData::Map* RunRewards::MapRecord(PlayerData& player, const std::string& name) {
    auto it = std::find_if(player.mapList.begin(), player.mapList.end(),
                           [&](const PlayerData::Map& m) { return m.name == name; });
    return it == player.mapList.end() ? nullptr : &*it;
}

std::string RunRewards::CreditFinish(PlayerData& player, const GameProfile& profile, const Finish& f, bool challenge) {
    // a stage reached outside the campaign's order has no record: it is paid, only its badges go uncounted
    if (PlayerData::Map* map = MapRecord(player, profile.name)) {
        if (f.killBadge) map->killBadge += 1;
        if (f.lootBadge) map->lootBadge += 1;
        if (f.timeBadge) map->timeBadge += 1;
    }
    Pay(player, f.paid());
    // A challenge run keeps its badges and money but leaves the campaign's flags and unlocks
    // untouched.
    if (challenge) return {};

    if (player.newMap == profile.name) player.newMapDone = true;
    std::string unlocked;
    // A next stage that already has a record is not added again, so repeating a finish returns an
    // empty name.
    if (profile.nextGameProfile && !MapRecord(player, profile.nextGameProfile.name)) {
        PlayerData::Map next;
        next.name = profile.nextGameProfile.name;
        player.mapList.push_back(next);
        player.newMap = next.name;
        player.newMapDone = false;
        unlocked = next.name;
        Log::Info("{}", unlocked);
    }
    if (profile.endRoadModule) player.gameEnd = true;
    return unlocked;
}

bool RunRewards::ShowsStoryEnd(const PlayerData& player, const GameProfile& profile) {
    return !player.storyEndDone && profile.endRoadModule.isSet();
}

bool RunRewards::ShowsExitHint(const PlayerData& player) { return player.upgradeCount == 0; }

std::string RunRewards::BonusLine(float bonus, int totalRewardG) {
    return "+" + ui::FormatNumber(bonus * static_cast<float>(totalRewardG), "n0") + "G (" +
           ui::FormatNumber(bonus, "0%") + ")";
}

std::string RunRewards::VipLine(int totalRewardG) { return "+" + ui::FormatNumber(totalRewardG, "n0") + "G (100%)"; }

std::string RunRewards::TotalLine(int reward, int bonus) {
    return ui::FormatNumber(reward, "n0") + "G + " + ui::FormatNumber(bonus, "n0") + "G";
}

std::string RunRewards::GameOverLine(int reward) { return ui::FormatNumber(reward, "n0") + "G"; }

std::string RunRewards::Requirement(float bonusRequirement) { return ui::FormatNumber(bonusRequirement, "0%"); }

} // namespace game
