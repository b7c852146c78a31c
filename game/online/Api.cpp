/*
 * Sends the game's web requests as coroutines and hands each reply's body to a callback. The base
 * URL is chosen and checked once; Get and Post build a request on it and pass it to Run, which
 * sends nothing if the check failed. A failed request is silent towards the caller: the callback
 * is not called.
 */
#include "game/online/Api.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

// the build's DEADLINE_ENDPOINT setting, written by game/online/CMakeLists.txt
#include "OnlineSettings.h"

#include <cctype>
#include <cstdlib>

namespace game {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The inner cast matters because tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8, written as a dotted quad
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return dots == 3;
}

struct Endpoint {
    std::string url;
    bool usable = false;
};

const Endpoint& TheEndpoint() {
    // Initialised on the first call, so later changes to the environment variable have no effect.
    // A non-empty variable wins over the build's setting.
    static const Endpoint e = [] {
        Endpoint r;
        const char* env = std::getenv("DEADLINE_ENDPOINT");
        r.url = env && *env ? env : DEADLINE_ENDPOINT;
        std::string why = Api::CheckEndpoint(r.url);
        r.usable = why.empty();
        if (!r.usable) engine::Log::Warning("Api: endpoint {} refused: {}; no web requests will be made", r.url, why);
        return r;
    }();
    return e;
}

// Both parameters are taken by value, since the coroutine has to own them while it is suspended.
engine::Coroutine Run(engine::HttpRequest request, Api::CallbackDelegate callback) {
    if (!TheEndpoint().usable) co_return;
    std::shared_ptr<engine::HttpOperation> op = engine::HttpClient::Get().Send(std::move(request));
    co_await op;
    if (op->status() == 0 || op->status() >= 400) co_return;
    if (callback) callback(op->body());
}

} // namespace

const std::string& Api::endpoint() { return TheEndpoint().url; }

std::string Api::DefaultEndpoint() { return DEADLINE_ENDPOINT; }

// Returns the reason for a refusal, or an empty string when the URL is accepted.
std::string Api::CheckEndpoint(std::string_view url) {
    std::string lower = Lower(url);
    bool https = lower.starts_with("https://");
    if (!https && !lower.starts_with("http://")) return "not an http or https URL";
    std::string_view rest = url.substr(https ? 8 : 7);
    std::string authority(rest.substr(0, rest.find_first_of("/?#")));
    if (authority.find('@') != std::string::npos) return "user names in the URL are not accepted";
    std::string host = authority;
    if (host.starts_with("[")) {
        // An IPv6 host contains colons itself, so it is cut after its bracket: [::1]:8080 gives
        // [::1]. With no closing bracket, npos + 1 wraps to 0 and the host comes out empty, which
        // is refused below.
        host = host.substr(0, host.find(']') + 1);
    } else if (auto colon = host.find(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    if (host.empty()) return "no host";
    if (!https && !IsLoopback(Lower(host))) return "plain http is only for loopback hosts; use https";
    return "";
}

std::string Api::GetLogPath(std::string_view vehicle) {
    return "api.php?action=GetLog&vehicle=" + engine::HttpClient::UrlEncode(vehicle);
}

engine::Coroutine Api::Post(std::string path, std::string jsonString, CallbackDelegate callback) {
    // The two are joined as they stand, and GetLogPath has no leading slash, so the endpoint has
    // to end in one.
    engine::HttpRequest request{.method = "POST", .url = endpoint() + path};
    request.body = engine::HttpClient::FormEncode({{"data", jsonString}});
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    return Run(std::move(request), std::move(callback));
}

engine::Coroutine Api::Get(std::string path, CallbackDelegate callback) {
    return Run(engine::HttpRequest{.method = "GET", .url = endpoint() + path}, std::move(callback));
}

} // namespace game
