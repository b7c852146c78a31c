#include "server/LeaderboardService.h"

#include "game/data/Envelope.h"

#include <httplib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace leaderboard {
namespace {

Reply Bad(std::string reason) { return Reply{400, std::move(reason) + "\n", "text/plain"}; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// application/x-www-form-urlencoded decoding; nullopt on a broken escape
std::optional<std::string> FormDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

/// The one "data" field of a form; sets `why` when it is missing, doubled or broken.
std::optional<std::string> DataField(std::string_view body, std::string& why) {
    std::optional<std::string> found;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(pos, end - pos);
        pos = end + 1;
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        std::optional<std::string> name = FormDecode(pair.substr(0, eq));
        if (!name) {
            why = "broken escape in the form";
            return std::nullopt;
        }
        if (*name != "data") continue;
        if (found) {
            why = "more than one form field \"data\"";
            return std::nullopt;
        }
        found = FormDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!found) {
            why = "broken escape in the form field \"data\"";
            return std::nullopt;
        }
    }
    if (!found) why = "no form field \"data\"";
    return found;
}

} // namespace

LeaderboardService::LeaderboardService(LeaderboardStore& store, ServiceOptions options)
    : store_(store), options_(std::move(options)) {}

std::string LeaderboardService::UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

Reply LeaderboardService::AddLog(std::string_view formBody, const std::string& country, const std::string& datetime) {
    if (formBody.size() > options_.bodyLimit) return Bad("request body over " + std::to_string(options_.bodyLimit) + " bytes");
    std::string why;
    std::optional<std::string> data = DataField(formBody, why);
    if (!data) return Bad(why);
    game::Envelope::Opened opened = game::Envelope::Decrypt(*data, options_.passPhrase);
    if (opened.status == game::Envelope::Opened::Status::NotEnveloped) return Bad("data is not an enciphered log");
    if (opened.status == game::Envelope::Opened::Status::Damaged) return Bad("data cannot be deciphered: " + opened.reason);

    Challenge log;
    try {
        game::ReadRecord(opened.text, log);
    } catch (const game::RecordFormatError& e) {
        return Bad(std::string("not a challenge log: ") + e.what());
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {"guid", &log.guid}, {"vehicle", &log.vehicle}, {"playerName", &log.playerName}, {"device", &log.device}};
    for (auto [name, text] : texts)
        if (text->size() > options_.textLimit)
            return Bad(std::string(name) + " longer than " + std::to_string(options_.textLimit) + " bytes");
    if (log.vehicle.empty()) return Bad("vehicle is empty");
    const std::pair<const char*, float> floats[] = {{"health", log.health},       {"fuel", log.fuel},
                                                    {"ammo", log.ammo},           {"totalMeter", log.totalMeter},
                                                    {"totalTime", log.totalTime}};
    for (auto [name, v] : floats)
        if (!std::isfinite(v)) return Bad(std::string(name) + " is not a finite number");
    const std::pair<const char*, double> totals[] = {{"totalMeter", log.totalMeter},
                                                     {"totalTime", log.totalTime},
                                                     {"totalKill", log.totalKill},
                                                     {"totalLoot", log.totalLoot},
                                                     {"totalPass", log.totalPass},
                                                     {"currentGameProfile", log.currentGameProfile}};
    for (auto [name, v] : totals)
        if (v < 0) return Bad(std::string(name) + " is negative");

    // a country code longer than any real one is the proxy's mistake, not the player's
    const std::string& where = country.size() <= options_.textLimit ? country : std::string();
    std::string error;
    if (!store_.AddLog(log, where, datetime, &error)) {
        std::fprintf(stderr, "deadline-leaderboard: %s\n", error.c_str());
        return Reply{500, "cannot store the log\n", "text/plain"};
    }
    return Reply{200, R"({"result":"ok"})", "application/json"};
}

Reply LeaderboardService::GetLog(const std::string& vehicle) {
    if (vehicle.empty()) return Bad("no vehicle");
    if (vehicle.size() > options_.textLimit)
        return Bad("vehicle longer than " + std::to_string(options_.textLimit) + " bytes");
    game::ChallengeServerDataSet set;
    std::string error;
    if (!store_.GetLog(vehicle, options_.leaderboardSize, set.data, &error)) {
        std::fprintf(stderr, "deadline-leaderboard: %s\n", error.c_str());
        return Reply{500, "cannot read the leaderboard\n", "text/plain"};
    }
    return Reply{200, game::WriteRecord(set), "application/json"};
}

void LeaderboardService::Register(httplib::Server& server) {
    server.set_payload_max_length(options_.bodyLimit);
    // answers are small and written in pieces; without this each one waits on a delayed ACK
    server.set_tcp_nodelay(true);
    const std::string limitText = "request body over " + std::to_string(options_.bodyLimit) + " bytes\n";
    server.set_error_handler([limitText](const httplib::Request&, httplib::Response& res) {
        // the library refuses an oversized body itself, as 413; the game's clients only know 400
        if (res.status == 413) {
            res.status = 400;
            res.set_content(limitText, "text/plain");
        } else if (res.body.empty()) {
            res.set_content(std::to_string(res.status) + "\n", "text/plain");
        }
    });
    auto send = [](httplib::Response& res, const Reply& r) {
        res.status = r.status;
        res.set_content(r.body, r.contentType.c_str());
    };
    const std::string path = options_.prefix + "api.php";
    server.Get(path, [this, send](const httplib::Request& req, httplib::Response& res) {
        std::string action = req.get_param_value("action");
        if (action == "GetLog") {
            if (!req.has_param("vehicle")) return send(res, Bad("no vehicle"));
            return send(res, GetLog(req.get_param_value("vehicle")));
        }
        if (action == "AddLog") return send(res, Reply{405, "AddLog takes a POST\n", "text/plain"});
        send(res, Reply{404, "unknown action\n", "text/plain"});
    });
    server.Post(path, [this, send](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
        std::string action = req.get_param_value("action");
        if (action == "GetLog") return send(res, Reply{405, "GetLog takes a GET\n", "text/plain"});
        if (action != "AddLog") return send(res, Reply{404, "unknown action\n", "text/plain"});
        // read the body ourselves: the library's own form parser stops at 8 KiB and
        // would also mix query parameters into the form
        std::string body;
        bool tooLong = false;
        bool read = reader([&](const char* data, size_t n) {
            if (body.size() + n > options_.bodyLimit) {
                tooLong = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
        if (!read) {
            res.set_header("Connection", "close");
            // the library stops reading at the size limit before we see a byte
            bool over = tooLong || std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > options_.bodyLimit;
            return send(res, Bad(over ? "request body over " + std::to_string(options_.bodyLimit) + " bytes"
                                      : "request body cut short"));
        }
        std::string country = options_.countryHeader.empty() ? "" : req.get_header_value(options_.countryHeader);
        send(res, AddLog(body, country, UtcNow()));
    });
}

} // namespace leaderboard
