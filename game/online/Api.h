#pragma once
// The client of the game's web service: the challenge log going up, the leaderboard
// coming down. Every request is a routine that the calling component starts (and may
// stop); the callback runs on the main thread with the response body, and only when an
// answer below 400 came. Nothing is retried, nothing is reported to the player.

#include "engine/core/Coroutine.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

class Api {
public:
    using CallbackDelegate = std::function<void(const std::string&)>;

    /// The base URL, ending in "game/kvr/": $DEADLINE_ENDPOINT, else the build's
    /// DEADLINE_ENDPOINT setting; read on first use and kept. Plain http is accepted for
    /// loopback hosts only; any other host needs https (peers are always verified).
    static const std::string& endpoint();

    /// Posts a form with the one field "data" = `jsonString` to endpoint + `path`.
    static engine::Coroutine Post(std::string path, std::string jsonString, CallbackDelegate callback);
    /// GETs endpoint + `path`.
    static engine::Coroutine Get(std::string path, CallbackDelegate callback);

    /// "api.php?action=GetLog&vehicle=" + the name, percent-encoded ("Golf" stays "Golf")
    static std::string GetLogPath(std::string_view vehicle);
    /// why `url` cannot be an endpoint; "" when it can
    static std::string CheckEndpoint(std::string_view url);
    /// the build's endpoint, before the environment override
    static std::string DefaultEndpoint();
};

} // namespace game
