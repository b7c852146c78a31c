#pragma once
// The leaderboard as the web service answers it: {"data":[entry, ...]}, best first.
// Field names are the service's (with underscores), not those of the posted record.

#include "game/data/RecordJson.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct ChallengeServerData {
    /// the posting player's guid: finds the player's own row
    std::string guid;
    std::string vehicle;
    std::string player_name;
    /// country code set by the service, "" when unknown
    std::string country;
    std::string device;
    /// metres over the challenge
    float total_meter = 0;
    /// seconds over the challenge
    float total_time = 0;
    int32_t total_kill = 0;
    int32_t total_loot = 0;
    /// when the service stored the log, UTC ISO 8601
    std::string datetime;

    template <class S, class V>
    static void Fields(S& s, V&& v) {
        v("guid", s.guid);
        v("vehicle", s.vehicle);
        v("player_name", s.player_name);
        v("country", s.country);
        v("device", s.device);
        v("total_meter", s.total_meter);
        v("total_time", s.total_time);
        v("total_kill", s.total_kill);
        v("total_loot", s.total_loot);
        v("datetime", s.datetime);
    }
    bool operator==(const ChallengeServerData&) const = default;
};

struct ChallengeServerDataSet {
    std::vector<ChallengeServerData> data;

    template <class S, class V>
    static void Fields(S& s, V&& v) {
        v("data", s.data);
    }
    bool operator==(const ChallengeServerDataSet&) const = default;
};

} // namespace game
