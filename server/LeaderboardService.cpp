/*
 * Turns the game's HTTP requests into calls on the leaderboard store, and the outcomes into short
 * replies. An uploaded log is form-decoded, deciphered, checked for shape, read into a record and
 * range-checked; the first stage that objects ends the request with a 400 and its reason, so the
 * store only gets a log that passed them all. A leaderboard read is answered from a per-vehicle
 * cache while the store's generation number stands still, and otherwise from the database. The
 * cache is the one thing that changes after construction, and a mutex guards it because the server
 * may run handlers in parallel.
 */
#include "server/LeaderboardService.h"

#include "game/data/Envelope.h"
#include "game/data/TextLimits.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace leaderboard {
namespace {

// Ends the reason with a newline here, so callers pass it without one and the log line in Register
// needs none of its own.
Reply Bad(std::string reason) { return Reply{400, std::move(reason) + "\n", "text/plain"}; }

// Returns -1 for anything but a hex digit of either case; FormDecode and IsUuid both rely on that
// sign to reject input.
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
            // An escape needs two characters after the percent sign: "%4" has size 2, and 0 + 2 >=
            // 2 rejects it before s[i + 2] is read, while "%41" has size 3 and gives 4 * 16 + 1 =
            // 65, an "A".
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
    // The last pair sets pos to size + 1, which ends the loop. A trailing "&" leaves pos equal to
    // size, which gives one more empty pair, and that is skipped.
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(pos, end - pos);
        pos = end + 1;
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        // Without a "=" eq is npos, so the whole pair is taken as the name. Names are decoded
        // before the comparison, so an escaped spelling of "data" counts as the same field and
        // cannot slip past the check for doubles.
        std::optional<std::string> name = FormDecode(pair.substr(0, eq));
        if (!name) {
            why = "broken escape in the form";
            return std::nullopt;
        }
        // Other fields are ignored and their values never decoded, so a broken escape matters only
        // in a name or in the value of "data".
        if (*name != "data") continue;
        if (found) {
            why = "more than one form field \"data\"";
            return std::nullopt;
        }
        // A bare "data" without "=" counts as present with an empty value, which is a different
        // case from a missing field.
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

// The store is kept by reference and must outlive the service.
LeaderboardService::LeaderboardService(LeaderboardStore& store, ServiceOptions options)
    : store_(store), options_(std::move(options)) {}

std::string LeaderboardService::UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the local tm; gmtime's shared buffer could be overwritten by another request
    // thread between the two calls.
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

namespace {

/// Walks the log's JSON without building it: one object, each key once, no nulls.
struct ShapeCheck {
    using Json = nlohmann::json;
    // Nesting level of objects and arrays together: 0 before the outer object opens, 1 directly
    // inside it.
    int depth = 0;
    // Keys of the outer object only; CheckLogShape compares them with the record's fields after
    // the walk.
    std::set<std::string> seen;
    std::string lastKey;
    std::string why;

    // Keeps the first reason. Returning false makes sax_parse stop, so every refusal has to go
    // through here to leave a non-empty why.
    bool Fail(std::string w) {
        if (why.empty()) why = std::move(w);
        return false;
    }
    // A plain value at depth 0 means that the whole document is a bare number, string or the like.
    bool Value() { return depth > 0 || Fail("not a JSON object"); }
    // A null is refused at any depth. Inside a nested value the message names the outer key it
    // belongs to, since key() does not update lastKey there.
    bool null() { return Value() && Fail("\"" + lastKey + "\" is null"); }
    bool boolean(bool) { return Value(); }
    bool number_integer(Json::number_integer_t) { return Value(); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Value(); }
    bool string(Json::string_t&) { return Value(); }
    bool binary(Json::binary_t&) { return Value(); }
    bool start_object(std::size_t) {
        ++depth;
        return true;
    }
    bool key(Json::string_t& k) {
        // Keys of nested objects are neither recorded nor checked for duplicates.
        if (depth != 1) return true;
        // A DOM parse would quietly keep one of two equal keys, so doubles have to be caught
        // during the walk. The key is cut to 32 bytes to keep the reply short.
        if (!seen.insert(k).second) return Fail("duplicate key \"" + k.substr(0, 32) + "\"");
        lastKey = k.substr(0, 32);
        return true;
    }
    bool end_object() {
        --depth;
        return true;
    }
    bool start_array(std::size_t) {
        if (depth == 0) return Fail("not a JSON object");
        ++depth;
        return true;
    }
    bool end_array() {
        --depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return Fail("invalid JSON"); }
};

// Accepts 32 hex digits of either case with hyphens at 8, 13, 18 and 23, 36 characters in all;
// version and variant digits are not looked at.
bool IsUuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return false;
        } else if (HexValue(s[i]) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string LeaderboardService::CheckLogShape(std::string_view json) {
    ShapeCheck check;
    // The returned bool is not needed: each way to fail, a syntax error included, sets check.why.
    nlohmann::json::sax_parse(json, &check);
    if (!check.why.empty()) return check.why;
    std::string missing;
    Challenge probe;
    // The probe's values are not used; it only lets Fields list the key names, so the check
    // follows the record's definition. The first absent field is the one reported.
    Challenge::Fields(probe, [&](std::string_view key, auto&) {
        if (missing.empty() && !check.seen.count(std::string(key))) missing = key;
    });
    if (!missing.empty()) return "no field \"" + missing + "\"";
    return {};
}

Reply LeaderboardService::AddLog(std::string_view formBody, const std::string& country, const std::string& datetime) {
    if (formBody.size() > options_.bodyLimit) return Bad("request body over " + std::to_string(options_.bodyLimit) + " bytes");
    std::string why;
    std::optional<std::string> data = DataField(formBody, why);
    if (!data) return Bad(why);
    game::Envelope::Opened opened = game::Envelope::Decrypt(*data, options_.passPhrase);
    if (opened.status == game::Envelope::Opened::Status::NotEnveloped) return Bad("data is not an enciphered log");
    if (opened.status == game::Envelope::Opened::Status::Damaged) return Bad("data cannot be deciphered: " + opened.reason);

    if (std::string shape = CheckLogShape(opened.text); !shape.empty()) return Bad("not a challenge log: " + shape);
    Challenge log;
    try {
        game::ReadRecord(opened.text, log);
    } catch (const game::RecordFormatError& e) {
        return Bad(std::string("not a challenge log: ") + e.what());
    }
    // the name field of an older game took any length; such a name is shortened, not refused
    log.playerName = game::CutUtf8(std::move(log.playerName), options_.textLimit);
    // The player name has already been cut at this point, but it is still refused if it holds
    // control characters.
    const std::pair<const char*, const std::string*> texts[] = {
        {"guid", &log.guid}, {"vehicle", &log.vehicle}, {"playerName", &log.playerName}, {"device", &log.device}};
    for (auto [name, text] : texts) {
        if (text->size() > options_.textLimit)
            return Bad(std::string(name) + " longer than " + std::to_string(options_.textLimit) + " bytes");
        if (game::HasControl(*text)) return Bad(std::string(name) + " holds control characters");
    }
    if (!IsUuid(log.guid)) return Bad("guid is not a UUID");
    if (log.vehicle.empty()) return Bad("vehicle is empty");
    if (std::find(options_.vehicles.begin(), options_.vehicles.end(), log.vehicle) == options_.vehicles.end())
        return Bad("vehicle is not one of the game's");
    const std::pair<const char*, float> floats[] = {{"health", log.health},       {"fuel", log.fuel},
                                                    {"ammo", log.ammo},           {"totalMeter", log.totalMeter},
                                                    {"totalTime", log.totalTime}};
    // Has to come before the range checks: a comparison with NaN is false, so a NaN would pass
    // both "v < 0" and the speed limit below.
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
    // With the default options a log of 100 seconds may hold up to 60 * 100 + 50 = 6050 metres; at
    // zero seconds the slack alone allows 50.
    if (log.totalMeter > options_.maxAverageSpeed * log.totalTime + options_.distanceSlack)
        return Bad("totalMeter is more than any vehicle drives in totalTime");

    // a country code longer than any real one is the proxy's mistake, not the player's
    const std::string& where = country.size() <= options_.textLimit && !game::HasControl(country) ? country : std::string();
    // Blocks until the store's writer thread has finished with this log, so the success reply goes
    // out only after the commit. The store's job holds references to the three arguments, which
    // stay alive for the length of the call.
    LeaderboardStore::AddResult stored = store_.AddLog(log, where, datetime);
    // A refusal is the log's own fault and its reason goes to the client; for a failure the client
    // gets a general message and the detail goes to stderr.
    if (stored.kind == LeaderboardStore::AddResult::Refused) return Bad(stored.message);
    if (stored.kind != LeaderboardStore::AddResult::Stored) {
        std::fprintf(stderr, "deadline-leaderboard: %s\n", stored.message.c_str());
        return Reply{500, "cannot store the log\n", "text/plain"};
    }
    return Reply{200, R"({"result":"ok"})", "application/json"};
}

Reply LeaderboardService::GetLog(const std::string& vehicle) {
    if (vehicle.empty()) return Bad("no vehicle");
    if (vehicle.size() > options_.textLimit)
        return Bad("vehicle longer than " + std::to_string(options_.textLimit) + " bytes");
    // only the roster's boards are kept, so that the cache stays small whatever is asked
    const bool keep = std::find(options_.vehicles.begin(), options_.vehicles.end(), vehicle) != options_.vehicles.end();
    // Read before the query on purpose. If a batch is committed in between, the answer is filed
    // under the older number and the next request reads again; a number read afterwards could mark
    // old rows as current.
    const uint64_t generation = store_.Generation();
    if (keep) {
        std::lock_guard lock(cacheMutex_);
        auto it = cache_.find(vehicle);
        if (it != cache_.end() && it->second.first == generation) return Reply{200, it->second.second, "application/json"};
    }
    game::ChallengeServerDataSet set;
    std::string error;
    if (!store_.GetLog(vehicle, options_.leaderboardSize, set.data, &error)) {
        std::fprintf(stderr, "deadline-leaderboard: %s\n", error.c_str());
        return Reply{500, "cannot read the leaderboard\n", "text/plain"};
    }
    std::string body = game::WriteRecord(set);
    if (keep) {
        // The lock is not held during the query, so two requests may both miss and both write. If
        // the older answer lands last, its older generation only costs another read.
        std::lock_guard lock(cacheMutex_);
        cache_[vehicle] = {generation, body};
    }
    return Reply{200, std::move(body), "application/json"};
}

// The route handlers capture this, so the service must outlive the server's use of them.
void LeaderboardService::Register(httplib::Server& server) {
    server.set_payload_max_length(options_.bodyLimit);
    // answers are small and written in pieces; without this each one waits on a delayed ACK
    server.set_tcp_nodelay(true);
    const std::string limitText = "request body over " + std::to_string(options_.bodyLimit) + " bytes\n";
    // httplib also calls this for error replies set by the routes; those have a body and match
    // neither branch unless their status is 413. The text is captured by value because the handler
    // outlives this function.
    server.set_error_handler([limitText](const httplib::Request&, httplib::Response& res) {
        // the library refuses an oversized body itself, as 413; the game's clients only know 400
        // what the library refuses by itself leaves the connection in no state to go on
        if (res.status == 413) {
            res.status = 400;
            res.set_content(limitText, "text/plain");
            res.set_header("Connection", "close");
        } else if (res.body.empty()) {
            res.set_content(std::to_string(res.status) + "\n", "text/plain");
            res.set_header("Connection", "close");
        }
    });
    // the service answers GET and POST only; anything else is refused before its body is read
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET" || req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
        res.status = 405;
        res.set_content("the service answers GET and POST only\n", "text/plain");
        // A body may still be unread, and on a kept connection its bytes would be taken for the
        // next request.
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    auto send = [](httplib::Response& res, const Reply& r) {
        res.status = r.status;
        res.set_content(r.body, r.contentType.c_str());
    };
    // Joined without a separator, hence the rule that the prefix ends with "/".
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
        // With a content reader the body is not parsed into parameters, so the action can only
        // come from the URL.
        std::string action = req.get_param_value("action");
        if (action == "GetLog") return send(res, Reply{405, "GetLog takes a GET\n", "text/plain"});
        if (action != "AddLog") return send(res, Reply{404, "unknown action\n", "text/plain"});
        // read the body ourselves: the library's own form parser stops at 8 KiB and
        // would also mix query parameters into the form
        std::string body;
        bool tooLong = false;
        bool read = reader([&](const char* data, size_t n) {
            // Tested before appending, so body never grows past the limit: with 12288 bytes held
            // and a limit of 16384, a piece of 8192 stops the read.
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
            // Without a Content-Length header strtoull gives 0, and then only tooLong tells an
            // oversized body from one that broke off.
            return send(res, Bad(over ? "request body over " + std::to_string(options_.bodyLimit) + " bytes"
                                      : "request body cut short"));
        }
        std::string country = options_.countryHeader.empty() ? "" : req.get_header_value(options_.countryHeader);
        // The time is the server's, taken once the whole body has arrived; the client has no say
        // in it.
        Reply reply = AddLog(body, country, UtcNow());
        // Only refusals are logged here, since AddLog has already written the cause of a 500 to
        // stderr.
        if (reply.status == 400)
            std::fprintf(stderr, "deadline-leaderboard: refused a log from %s: %s", req.remote_addr.c_str(),
                         reply.body.c_str());
        send(res, reply);
    });
}

} // namespace leaderboard
