/*
 * Works on the plain record structs it is given: a lap's result goes into the running record with
 * AddLap, and UpdateBest then compares the new totals with the best.
 */
#include "game/run/ChallengeRecord.h"

#include <algorithm>

namespace game {

void ChallengeRecord::AddLap(Challenge& now, const Lap& lap, int lapProfiles) {
    // A lost lap leaves the lap index alone but still adds its distance, time, kills and loot.
    if (lap.finished) {
        now.totalPass += 1;
        now.currentGameProfile += 1;
        // With 3 profiles the index goes 0, 1, 2, 0.
        if (now.currentGameProfile >= lapProfiles) now.currentGameProfile = 0;
    }
    now.health = lap.health;
    now.fuel = lap.fuel;
    now.ammo = lap.ammo;
    // a vehicle that rolled back behind the start and was lost there drove no distance:
    // the challenge's total must not shrink
    now.totalMeter += std::max(0.0f, std::min(lap.finishZ, lap.bodyZ));
    now.totalTime += lap.time;
    now.totalKill += lap.kills;
    now.totalLoot += lap.loot;
}

void ChallengeRecord::Identify(Challenge& now, const PlayerData& player, std::string_view platform,
                               std::string_view vehicleInstanceName) {
    now.guid = player.guid;
    now.playerName = player.name;
    now.device = std::string(platform);
    now.vehicle = TemplateName(vehicleInstanceName);
}

bool ChallengeRecord::UpdateBest(Challenge& best, const Challenge& now) {
    // An equal distance keeps the older best, even when the new time is shorter.
    if (!(now.totalMeter > best.totalMeter)) return false;
    best.totalMeter = now.totalMeter;
    best.totalTime = now.totalTime;
    best.totalKill = now.totalKill;
    best.totalLoot = now.totalLoot;
    return true;
}

std::string ChallengeRecord::TemplateName(std::string_view instanceName) {
    std::string name(instanceName);
    constexpr std::string_view clone = "(Clone)";
    // The search resumes where text was cut, so "Golf(Clone)(Clone)" also gives "Golf".
    for (size_t at = name.find(clone); at != std::string::npos; at = name.find(clone, at)) name.erase(at, clone.size());
    return name;
}

} // namespace game
