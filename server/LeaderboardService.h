#pragma once
// The game's two requests, on top of the store:
//   POST <prefix>api.php?action=AddLog   form field "data": the enciphered challenge log
//   GET  <prefix>api.php?action=GetLog&vehicle=NAME   -> {"data":[...]}, best first
// Bad input is answered 400 with a one-line reason and stores nothing; an unknown action
// is 404.

#include "server/LeaderboardStore.h"

#include <string>
#include <string_view>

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
    /// longest text field accepted, bytes
    size_t textLimit = 64;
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

private:
    LeaderboardStore& store_;
    ServiceOptions options_;
};

} // namespace leaderboard
