#include "game/run/RunRewards.h"

#include "engine/core/Engine.h"
#include "engine/ui/NumberFormat.h"

#include <algorithm>

namespace game {

using namespace engine;

namespace {
int Share(float bonus, int total) { return Mathf::RoundToInt(bonus * static_cast<float>(total)); }
} // namespace

int RunRewards::TotalRewardG(const GameProfile& profile, const Counters& c) {
    Log::Info("Stats - Kill: {}/{}, Loot: {}/{}", c.killCount, c.zombieTotal, c.lootCount, c.lootPackTotal);
    const int kill = c.killCount * profile.killReward + c.bossKillCount * profile.bossReward;
    Log::Info("Reward - Level: {}, Kill: {}, Loot: {}", profile.levelReward, kill, c.lootG);
    return c.lootG + profile.levelReward + kill;
}

RunRewards::Finish RunRewards::ForFinish(const GameProfile& profile, const Counters& c, float deadBarFill) {
    Finish f;
    f.totalRewardG = TotalRewardG(profile, c);
    f.vipBonus = f.totalRewardG;
    const float need = profile.bonusRequirement;
    // strictly more than the share asked for: killing 13 of 20 at 65 % is not enough
    f.killBadge = need * static_cast<float>(c.zombieTotal) < static_cast<float>(c.killCount);
    f.lootBadge = need * static_cast<float>(c.lootTotal) < static_cast<float>(c.lootCount);
    f.timeBadge = deadBarFill < need;
    if (f.killBadge) f.killBonus = Share(profile.bonus, f.totalRewardG);
    if (f.lootBadge) f.lootBonus = Share(profile.bonus, f.totalRewardG);
    if (f.timeBadge) f.timeBonus = Share(profile.bonus, f.totalRewardG);
    f.totalBonusG = f.killBonus + f.lootBonus + f.timeBonus + f.vipBonus;
    return f;
}

int RunRewards::ForGameOver(const GameProfile& profile, const Counters& c) {
    return TotalRewardG(profile, c) - profile.levelReward;
}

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
    player.money += f.paid();
    if (challenge) return {};

    if (player.newMap == profile.name) player.newMapDone = true;
    std::string unlocked;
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
