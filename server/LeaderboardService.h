#pragma once
// The game's two requests, on top of the store:
//   POST <prefix>api.php?action=AddLog   form field "data": the enciphered challenge log
//   GET  <prefix>api.php?action=GetLog&vehicle=NAME   -> {"data":[...]}, best first
// Bad input is answered 400 with a one-line reason and stores nothing; an unknown action
// is 404. A log is taken only as the game writes it: all thirteen fields once each, no
// nulls, a UUID for the guid, a vehicle of the roster, no control characters, and numbers
// that a run can reach.

#include "server/LeaderboardStore.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace httplib {
class Server;
}

namespace leaderboard {

struct ServiceOptions {
    /// path under which api.php answers; starts and ends with "/"
    std::string prefix = "/game/kvr/";
    /// request header that a fronting proxy fills with the country code; "" for none
    std::string countryHeader;
    /// the envelope's pass phrase, the same as the game's
    std::string passPhrase;
    /// largest request body accepted, bytes
    size_t bodyLimit = 16 * 1024;
    /// entries in a leaderboard
    int leaderboardSize = 100;
    /// longest guid, vehicle and device accepted, bytes; a longer player name is cut
    size_t textLimit = 64;
    /// the vehicles a log may name
    std::vector<std::string> vehicles = {"Golf", "Pickup", "Bulldog", "Viper", "Harvester"};
    /// metres per second: no vehicle averages more over a challenge, turbo and falls included
    double maxAverageSpeed = 60;
    /// metres a log may hold beyond maxAverageSpeed times its time (a lap ended at once)
    double distanceSlack = 50;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

class LeaderboardService {
public:
    LeaderboardService(LeaderboardStore& store, ServiceOptions options);

    /// Adds the routes and the size limit to `server`.
    void Register(httplib::Server& server);

    /// `formBody`: the urlencoded request body; `datetime`: UTC ISO 8601
    Reply AddLog(std::string_view formBody, const std::string& country, const std::string& datetime);
    Reply GetLog(const std::string& vehicle);

    /// "2026-12-23T05:19:00Z"
    static std::string UtcNow();

    /// why `json` is not a log as the game writes it; "" when it is (the field values are
    /// checked after reading)
    static std::string CheckLogShape(std::string_view json);

private:
    LeaderboardStore& store_;
    ServiceOptions options_;
    // the answer per roster vehicle, with the store's generation it was read at
    std::mutex cacheMutex_;
    std::unordered_map<std::string, std::pair<uint64_t, std::string>> cache_;
};

} // namespace leaderboard
