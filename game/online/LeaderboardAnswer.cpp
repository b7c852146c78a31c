/*
 * Turns the service's answer into a list fit to show: a parse that fails gives nullopt, and of one
 * that succeeds the usable entries move into a second set.
 */
#include "game/online/LeaderboardAnswer.h"

#include "game/data/TextLimits.h"

#include <cmath>

namespace game {

std::optional<ChallengeServerDataSet> LeaderboardAnswer::Read(std::string_view content) {
    ChallengeServerDataSet set;
    try {
        ReadRecord(content, set);
    } catch (const RecordFormatError&) {
        return std::nullopt;
    }
    ChallengeServerDataSet safe;
    safe.data.reserve(std::min(set.data.size(), kMaxEntries));
    for (ChallengeServerData& e : set.data) {
        // Counts kept entries, so dropped ones take no place.
        if (safe.data.size() == kMaxEntries) break;
        // NaN is not below zero, so only isfinite stops it.
        if (!std::isfinite(e.total_meter) || !std::isfinite(e.total_time) || e.total_meter < 0 || e.total_time < 0 ||
            e.total_kill < 0 || e.total_loot < 0)
            continue;
        for (std::string* text : {&e.guid, &e.vehicle, &e.player_name, &e.country, &e.device, &e.datetime})
            *text = CutUtf8(WithoutControls(std::move(*text)), kTextLimit);
        safe.data.push_back(std::move(e));
    }
    return safe;
}

} // namespace game
