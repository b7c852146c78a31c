/*
 * Turns the JSON text of a stage into a GameProfile and gathers every problem as a StageIssue
 * instead of stopping at the first bad field. Load reads the file and hands its text to Parse,
 * which runs ParseJson, sends each key through a table of field readers, then has the profile
 * compute its estimates and compares them with those the file gave. The readers share one Reader,
 * which appends to the caller's issue list. They know no positions, so Parse finds the lines
 * afterwards by searching the raw text for the field names.
 */
#include "game/run/StageFile.h"

#include "engine/core/FileUtil.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace game {

std::string StageIssue::ToString() const {
    if (line > 0 && !field.empty()) return fmt::format("{}:{}: {}: {}", file, line, field, reason);
    if (line > 0) return fmt::format("{}:{}:{}: {}", file, line, column, reason);
    if (field.empty()) return fmt::format("{}: {}", file, reason);
    return fmt::format("{}: {}: {}", file, field, reason);
}

// Writes control characters as hex escapes so a text stays on one line of output: a newline
// becomes \x0a. Bytes from 0x80 up pass unchanged, which keeps UTF-8 intact.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The cast matters where char is signed: a UTF-8 byte would be negative there, compare
        // below 0x20 and be escaped.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

namespace StageFile {
namespace {

using Json = nlohmann::json;

// Checked before any key is read: 256 keys are accepted, 257 are refused as a whole.
constexpr size_t kMaxCurveKeys = 256;

// Typed access to JSON values. Each reader returns true on success, and otherwise reports under
// the given field name and returns false. Both members are references, so the file name and the
// issue list must outlive the Reader.
struct Reader {
    const std::string& file;
    std::vector<StageIssue>& issues;

    // The line stays unset here; Parse fills it in once all fields are read.
    void Fail(const std::string& field, std::string reason) { issues.push_back({file, field, std::move(reason)}); }

    // Accepts only numbers written as integers: 5 passes, while 5.0 is stored as a floating-point
    // number and is refused.
    bool Int(const Json& j, const std::string& field, int& out) {
        if (j.is_number_integer()) {
            // is_number_integer covers unsigned too; both must fit an int
            if (j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t{std::numeric_limits<int>::max()}
                                       : (j.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                          j.get<int64_t>() <= std::numeric_limits<int>::max())) {
                // Safe to read as signed only because the range was tested in the value's own type
                // first. Read as int64_t straight away, 18446744073709551615 would turn into -1
                // and pass.
                out = static_cast<int>(j.get<int64_t>());
                return true;
            }
            Fail(field, fmt::format("{} does not fit a whole number of 32 bits", j.dump()));
            return false;
        }
        Fail(field, fmt::format("expected a whole number, found {}", Describe(j)));
        return false;
    }

    bool Float(const Json& j, const std::string& field, float& out) {
        if (!j.is_number()) {
            Fail(field, fmt::format("expected a number, found {}", Describe(j)));
            return false;
        }
        const double v = j.get<double>();
        // Tests the double before narrowing: 1e39 is a valid double but exceeds the largest float,
        // about 3.4e38. The negated form also refuses NaN, for which every comparison is false.
        if (!(std::abs(v) <= std::numeric_limits<float>::max())) {
            Fail(field, fmt::format("{} is out of range", j.dump()));
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }

    bool Bool(const Json& j, const std::string& field, bool& out) {
        if (!j.is_boolean()) {
            Fail(field, fmt::format("expected true or false, found {}", Describe(j)));
            return false;
        }
        out = j.get<bool>();
        return true;
    }

    /// null reads as unset
    bool Text(const Json& j, const std::string& field, std::string& out) {
        if (j.is_null()) {
            out.clear();
            return true;
        }
        if (!j.is_string()) {
            Fail(field, fmt::format("expected a text, found {}", Describe(j)));
            return false;
        }
        out = j.get<std::string>();
        return true;
    }

    bool Colour(const Json& j, const std::string& field, engine::Color& out) {
        if (j.is_string()) {
            if (engine::Color::TryParseHtml(j.get<std::string>(), out)) return true;
            Fail(field, fmt::format("{} is no colour; use \"#RRGGBB\" or \"#RRGGBBAA\"", j.dump()));
            return false;
        }
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            // Alpha starts at 1, so a list of three channels such as [1, 0.5, 0] gives an opaque
            // colour.
            float c[4] = {0, 0, 0, 1};
            for (size_t i = 0; i < j.size(); ++i) {
                if (!j[i].is_number() || j[i].get<double>() < 0 || j[i].get<double>() > 1) {
                    Fail(field, fmt::format("colour channels are numbers from 0 to 1, found {}", j[i].dump()));
                    return false;
                }
                c[i] = j[i].get<float>();
            }
            out = engine::Color(c[0], c[1], c[2], c[3]);
            return true;
        }
        Fail(field, fmt::format("expected a colour (\"#RRGGBB\" or [r, g, b, a]), found {}", Describe(j)));
        return false;
    }

    bool Curve(const Json& j, const std::string& field, engine::AnimationCurve& out) {
        if (!j.is_array()) {
            Fail(field, fmt::format("expected a list of keys, found {}", Describe(j)));
            return false;
        }
        // a designer's curve has a handful of keys; a huge list is a broken file, not a curve
        if (j.size() > kMaxCurveKeys) {
            Fail(field, fmt::format("{} keys; a curve holds at most {}", j.size(), kMaxCurveKeys));
            return false;
        }
        // Keys are collected in a local curve, so one bad key leaves the profile's curve untouched
        // while the remaining keys are still checked and reported.
        engine::AnimationCurve curve;
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string at = fmt::format("{}[{}]", field, i);
            const Json& k = j[i];
            if (!k.is_object()) {
                Fail(at, fmt::format("a key is an object {{time, value, inTangent, outTangent}}, found {}",
                                     Describe(k)));
                ok = false;
                continue;
            }
            engine::Keyframe key;
            bool hasTime = false, hasValue = false;
            for (auto it = k.begin(); it != k.end(); ++it) {
                const std::string sub = at + "." + it.key();
                bool read = true;
                // The flags record a successful read, not mere presence. A time of the wrong type
                // leaves hasTime false and has already been reported by Float.
                if (it.key() == "time") hasTime = read = Float(*it, sub, key.time);
                else if (it.key() == "value") hasValue = read = Float(*it, sub, key.value);
                else if (it.key() == "inTangent") read = Float(*it, sub, key.inTangent);
                else if (it.key() == "outTangent") read = Float(*it, sub, key.outTangent);
                else {
                    Fail(sub, "unknown field of a curve key");
                    read = false;
                }
                ok = ok && read;
            }
            // Asks for presence rather than the flags, so a field that is there but unreadable is
            // not reported a second time as missing.
            if (!k.contains("time") || !k.contains("value")) {
                Fail(at, "a key needs both a time and a value");
                ok = false;
            }
            // Adding a key without a usable time would place it at its default time, where it
            // could be reported as a false duplicate.
            if (!hasTime || !hasValue) continue;
            // A negative index means the curve refused the key because it already has one at that
            // time.
            if (curve.AddKey(key) < 0) {
                Fail(at, fmt::format("a second key at time {}", key.time));
                ok = false;
            }
        }
        if (ok) out = std::move(curve);
        return ok;
    }

    // Names the value found for an error message. Lists and objects are only named, not written
    // out, so a large one cannot swamp the message; numbers fall to the default case and are shown
    // as they are.
    static std::string Describe(const Json& j) {
        switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.dump();
        case Json::value_t::string: return "the text " + j.dump();
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return j.dump();
        }
    }
};

using FieldReader = std::function<void(Reader&, const Json&, const std::string&, GameProfile&)>;

template <class M>
FieldReader IntField(M m) {
    // The member pointer is captured, so one table entry serves whichever profile is passed in.
    // The reader's result can be dropped because a failure is already in the issue list.
    return [m](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Int(j, f, p.*m); };
}
template <class M>
FieldReader FloatField(M m) {
    return [m](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Float(j, f, p.*m); };
}
template <class M>
FieldReader TemplateField(M m) {
    // Sets only the path of the template reference; whether that path names a template is not
    // decided here.
    return [m](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Text(j, f, (p.*m).path); };
}

// Field readers by name. The estimates are read apart: they are checked, not taken.
const std::map<std::string, FieldReader>& Fields() {
    // Built once, on first use. A key that is neither here nor in Estimates is reported as
    // unknown, so a new profile field needs an entry before files may use it. The profile's name
    // and file are set by Parse and cannot be given as keys.
    static const std::map<std::string, FieldReader> fields = {
        {"startRoadModule", TemplateField(&GameProfile::startRoadModule)},
        {"endRoadModule", TemplateField(&GameProfile::endRoadModule)},
        {"visibility", IntField(&GameProfile::visibility)},
        {"fogColor", [](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Colour(j, f, p.fogColor); }},
        {"skyColor", [](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Colour(j, f, p.skyColor); }},
        {"border", [](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Bool(j, f, p.border); }},
        {"music", [](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Text(j, f, p.music); }},
        {"roadLevel", IntField(&GameProfile::roadLevel)},
        {"length", IntField(&GameProfile::length)},
        {"minKPH", FloatField(&GameProfile::minKPH)},
        {"zombiePowerRatio", FloatField(&GameProfile::zombiePowerRatio)},
        {"repairPackDistance", IntField(&GameProfile::repairPackDistance)},
        {"fuelPackDistance", IntField(&GameProfile::fuelPackDistance)},
        {"ammoPackDistance", IntField(&GameProfile::ammoPackDistance)},
        {"lootPackDistance", IntField(&GameProfile::lootPackDistance)},
        {"zombie", TemplateField(&GameProfile::zombie)},
        {"zombieOnRoad",
         [](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Curve(j, f, p.zombieOnRoad); }},
        {"minSpeed", FloatField(&GameProfile::minSpeed)},
        {"jump", FloatField(&GameProfile::jump)},
        {"vomit", FloatField(&GameProfile::vomit)},
        {"bomb", FloatField(&GameProfile::bomb)},
        {"levelReward", IntField(&GameProfile::levelReward)},
        {"lootPackReward", IntField(&GameProfile::lootPackReward)},
        {"killReward", IntField(&GameProfile::killReward)},
        {"bonusRequirement", FloatField(&GameProfile::bonusRequirement)},
        {"bonus", FloatField(&GameProfile::bonus)},
        {"nextGameProfile",
         [](Reader& r, const Json& j, const std::string& f, GameProfile& p) { r.Text(j, f, p.nextGameProfile.name); }},
        {"badgeReward", IntField(&GameProfile::badgeReward)},
        {"boss", TemplateField(&GameProfile::boss)},
        {"bossDeployDistance", IntField(&GameProfile::bossDeployDistance)},
        {"bossReward", IntField(&GameProfile::bossReward)},
    };
    return fields;
}

const std::vector<std::pair<std::string, int GameProfile::*>>& Estimates() {
    // Parse goes through this list twice, to recognise the keys and later to compare the values.
    // The names must match the files' keys letter for letter, "estimateBouns" included.
    static const std::vector<std::pair<std::string, int GameProfile::*>> e = {
        {"estimateLootPackReward", &GameProfile::estimateLootPackReward},
        {"estimateKillReward", &GameProfile::estimateKillReward},
        {"estimateLevelReward", &GameProfile::estimateLevelReward},
        {"estimateBouns", &GameProfile::estimateBouns},
        {"estimateReward", &GameProfile::estimateReward},
        {"estimateVIPReward", &GameProfile::estimateVIPReward},
    };
    return e;
}

// 1-based line and column of the character at `offset`
void Position(const std::string& text, size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// The parser stops at the last character of the offending token; point at its first.
size_t TokenStart(const std::string& text, size_t at) {
    // Input that ends too early is reported past the last character, where there is no token to
    // walk back over.
    if (at >= text.size()) return at;
    // The characters that make up numbers and bare words. In "[1 23]" the parser stops at the 3,
    // and the walk back ends at the 2.
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-'; };
    // On a closing quote, goes back to the nearest quote that has no backslash before it, which is
    // taken as the opening one.
    if (text[at] == '"') {
        for (size_t i = at; i-- > 0;)
            if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) return i;
        return at;
    }
    while (at > 0 && word(text[at]) && word(text[at - 1])) --at;
    return at;
}

// the library's message without its own id and position prefix
std::string SyntaxReason(const std::string& what) {
    auto at = what.find("column ");
    if (at != std::string::npos) {
        auto colon = what.find(": ", at);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    // Messages without a position keep all that follows the bracketed id, or the whole text if
    // there is no bracket.
    auto bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

} // namespace

// Returns false for a repeated name as well as for a syntax error. In the repeated case the text
// was still parsed to its end, so `out` is filled and every repetition has been reported.
bool ParseJson(const std::string& text, const std::string& file, nlohmann::json& out, std::vector<StageIssue>& issues) {
    // JSON lets a name come twice and keeps the last; in a stage file that is a slip worth a failure
    std::vector<std::set<std::string>> open;
    bool twice = false;
    std::string lastKey;
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        // Kept outside the parse so the handler for errors without a position can still name the
        // field.
        if (event == Json::parse_event_t::key) lastKey = parsed.get<std::string>();
        // One set of names per object currently open, innermost last. Each key of a curve may thus
        // have its own "time", while two within the same key are caught.
        if (event == Json::parse_event_t::object_start) open.emplace_back();
        else if (event == Json::parse_event_t::object_end && !open.empty()) open.pop_back();
        else if (event == Json::parse_event_t::key && !open.empty() && !open.back().insert(parsed.get<std::string>()).second) {
            issues.push_back({file, parsed.get<std::string>(), "given twice"});
            twice = true;
        }
        // Returning false would make the parser discard the value just read.
        return true;
    };
    try {
        out = Json::parse(text, watch);
        return !twice;
    } catch (const Json::parse_error& e) {
        // This handler has to come before the one for Json::exception, the base class of
        // parse_error, which would otherwise catch syntax errors too.
        std::string reason = SyntaxReason(e.what());
        // Cuts the 13 characters of "syntax error ", since the issue's own prefix already says so.
        if (reason.rfind("syntax error ", 0) == 0) reason = reason.substr(13);
        StageIssue issue{file, "", "syntax error: " + reason};
        // The library counts bytes from 1, the text is indexed from 0. The test for 0 keeps the
        // unsigned subtraction from wrapping.
        Position(text, TokenStart(text, e.byte > 0 ? e.byte - 1 : 0), issue.line, issue.column);
        issues.push_back(std::move(issue));
        return false;
    } catch (const Json::exception& e) {
        // a number beyond a double ("1e999") is refused by the parser without a position:
        // the field is the last name read, the line that of its number
        StageIssue issue{file, lastKey, SyntaxReason(e.what())};
        // Takes the number from between the first and last single quote of the message: "number
        // overflow parsing '1e999'" gives 1e999, which is then searched for in the text.
        const auto quote = issue.reason.find('\'');
        const std::string token = quote == std::string::npos
                                      ? std::string()
                                      : issue.reason.substr(quote + 1, issue.reason.rfind('\'') - quote - 1);
        const size_t at = token.empty() ? std::string::npos : text.find(token);
        if (at != std::string::npos) Position(text, at, issue.line, issue.column);
        if (issue.field.empty() && issue.line == 0) issue.line = 1;
        issues.push_back(std::move(issue));
        return false;
    }
}

int LineOfField(const std::string& text, const std::string& field) {
    // "zombieOnRoad[1].time" is found by its name in the file, "zombieOnRoad"
    const std::string name = field.substr(0, field.find_first_of("[."));
    // Issues about the file as a whole carry no field and so get no line.
    if (name.empty()) return 0;
    const std::string quoted = "\"" + name + "\"";
    // The quoted name counts only when a colon follows, with or without space between. In "music":
    // "length" the second text is a value, so the search moves on.
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
        size_t after = at + quoted.size();
        while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
        if (after < text.size() && text[after] == ':') {
            int line = 0, column = 0;
            Position(text, at, line, column);
            return line;
        }
    }
    return 0;
}

std::optional<GameProfile> Parse(const std::string& text, const std::string& name, const std::string& file,
                                 std::vector<StageIssue>& issues) {
    Json doc;
    if (!ParseJson(text, file, doc, issues)) return std::nullopt;
    if (!doc.is_object()) {
        issues.push_back({file, "", "a stage file holds one JSON object of profile fields"});
        return std::nullopt;
    }

    GameProfile p;
    p.name = name;
    p.file = file;
    // The caller's list may already hold issues from other files. With three in it, the line
    // lookup below starts at index 3 and leaves those alone.
    const size_t firstIssue = issues.size();
    Reader reader{file, issues};
    // Given estimates wait until the loop is done, because keys arrive in sorted order:
    // "estimateKillReward" comes before "killReward", which is not read yet at that point.
    std::map<std::string, int> givenEstimates;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (auto f = Fields().find(key); f != Fields().end()) {
            f->second(reader, *it, key, p);
            continue;
        }
        bool estimate = false;
        for (const auto& [field, member] : Estimates()) {
            if (field != key) continue;
            // Set before the value is read, so an estimate of the wrong type is reported for its
            // type and not also as an unknown field.
            estimate = true;
            int v = 0;
            // Only readable values are kept, so a badly typed estimate is not compared below.
            if (reader.Int(*it, key, v)) givenEstimates[key] = v;
        }
        if (!estimate) reader.Fail(key, "unknown field");
    }
    // Has to run after the last field is read, since the estimates derive from the fields,
    // defaults included.
    p.ComputeEstimates();
    for (const auto& [field, member] : Estimates()) {
        auto given = givenEstimates.find(field);
        // A mismatch is only reported; the profile keeps the computed value.
        if (given != givenEstimates.end() && given->second != p.*member)
            reader.Fail(field, fmt::format("stale estimate {}: the profile's fields give {}; remove it or update it",
                                           given->second, p.*member));
    }
    for (size_t i = firstIssue; i < issues.size(); ++i)
        if (issues[i].line == 0) issues[i].line = LineOfField(text, issues[i].field);
    // The profile is returned even when fields were bad, so a caller has to look at the issues as
    // well as at the result.
    return p;
}

std::optional<GameProfile> Load(const std::string& path, std::vector<StageIssue>& issues) {
    auto text = engine::FileUtil::ReadFile(path);
    if (!text) {
        issues.push_back({path, "", "cannot be read"});
        return std::nullopt;
    }
    // The stem loses only the last extension, so dots within a stage name survive. Issues carry
    // the full path, not the stem.
    return Parse(*text, std::filesystem::path(path).stem().string(), path, issues);
}

} // namespace StageFile
} // namespace game
