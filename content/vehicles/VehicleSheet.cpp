/*
 * Turns a vehicle's JSON tuning sheet into a VehicleSheet, refusing the whole sheet at the first
 * field that does not fit. Load and CheckAll go through Read, which hands the file's text to
 * Parse. Parse takes fields out with small typed helpers that throw SheetError, and turns a
 * failure into one text of the form "file: reason" beside an empty optional. CheckAll depends on
 * that form when it splits the file name off again.
 */
#include "content/vehicles/VehicleSheet.h"

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <cstdint>
#include <cstdlib>

namespace content {

namespace {

using nlohmann::json;

// Carries a refusal from the helpers up to Parse, which joins the two parts as "field: reason".
struct SheetError {
    std::string field, reason;
};

// Looks up a required key and checks its JSON type. The reference points into `j`, so it is good
// only as long as `j` lives.
const json& Field(const json& j, const char* key, json::value_t type, const char* expected) {
    auto it = j.find(key);
    if (it == j.end()) throw SheetError{key, "missing"};
    // A whole number passes where a fraction is expected, so 7 does for 7.0, but 7.0 is refused
    // where a whole number is expected. The parser stores non-negative whole numbers as unsigned,
    // a type of its own, hence the is_number_integer() test.
    bool ok = it->type() == type || (type == json::value_t::number_float && it->is_number()) ||
              (type == json::value_t::number_integer && it->is_number_integer());
    if (!ok) throw SheetError{key, std::string("not ") + expected};
    return *it;
}

int Int(const json& j, const char* key) {
    const json& v = Field(j, key, json::value_t::number_integer, "a whole number");
    // compared by sign, not through abs(): the most negative int64 has no positive counterpart
    if (v.is_number_unsigned() ? v.get<uint64_t>() > 1000000000u
                               : (v.get<int64_t>() < -1000000000 || v.get<int64_t>() > 1000000000))
        throw SheetError{key, "out of range"};
    // At most a billion either way, the value fits a 32-bit int and the conversion cannot wrap.
    return v.get<int>();
}

float Float(const json& j, const char* key, double min, double max) {
    const double v = Field(j, key, json::value_t::number_float, "a number").get<double>();
    // Both bounds are allowed. The negated form also refuses a NaN, for which every comparison is
    // false.
    if (!(v >= min && v <= max)) throw SheetError{key, fmt::format("{} is outside {}..{}", v, min, max)};
    return static_cast<float>(v);
}

/// a number in 0..1 (colour channels, chances)
float Unit(const json& v, const std::string& where) {
    // Takes the value itself instead of a key, because the numbers checked here are array
    // elements; `where` only serves the error text.
    if (!v.is_number()) throw SheetError{where, "is not a number"};
    const double d = v.get<double>();
    if (!(d >= 0 && d <= 1)) throw SheetError{where, fmt::format("{} is outside 0..1", d)};
    return static_cast<float>(d);
}

std::string Text(const json& j, const char* key) {
    return Field(j, key, json::value_t::string, "a text").get<std::string>();
}

std::vector<game::Vehicle::AttributeValue> Attributes(const json& j, const char* key) {
    const json& list = Field(j, key, json::value_t::array, "a list");
    std::vector<game::Vehicle::AttributeValue> out;
    for (const json& e : list) {
        if (!e.is_object()) throw SheetError{key, "holds an entry that is not an object"};
        int type = Int(e, "type");
        int value = Int(e, "value");
        if (type < 0 || type > 5) throw SheetError{key, "names attribute type " + std::to_string(type)};
        if (value < 0 || value > 10) throw SheetError{key, "holds level " + std::to_string(value) + " outside 0..10"};
        // A linear search is enough: with repeats refused and types kept to 0..5, `out` never
        // grows past six.
        for (const auto& seen : out)
            if (static_cast<int>(seen.type) == type)
                throw SheetError{key, "names attribute type " + std::to_string(type) + " twice"};
        out.push_back({static_cast<game::Vehicle::AttributeType>(type), value});
    }
    // Six entries without a repeat from six possible types mean that each type is there, so only
    // too short a list can fail here.
    if (out.size() != 6) throw SheetError{key, "must give each of the six attributes once"};
    return out;
}

} // namespace

std::optional<VehicleSheet> VehicleSheet::Read(const std::string& file, std::string* error) {
    auto text = engine::FileUtil::ReadFile(file);
    if (!text) {
        if (error) *error = file + ": cannot be read";
        return std::nullopt;
    }
    return Parse(*text, file, error);
}

std::optional<VehicleSheet> VehicleSheet::Parse(const std::string& sheet, const std::string& file, std::string* error) {
    // Gives back an empty optional so that a failing path can report and return in one statement;
    // a null `error` just drops the text.
    auto fail = [&](const std::string& why) {
        if (error) *error = file + ": " + why;
        return std::optional<VehicleSheet>();
    };
    const std::string* text = &sheet;
    json j;
    try {
        j = json::parse(*text);
    } catch (const json::parse_error& e) {
        // the line of the byte the parser stopped at
        const size_t upTo = std::min<size_t>(e.byte, text->size());
        const long line = 1 + std::count(text->begin(), text->begin() + static_cast<long>(upTo), '\n');
        return fail(fmt::format("line {}: is not valid JSON ({})", line, e.what()));
    } catch (const json::exception& e) {
        return fail(fmt::format("is not valid JSON ({})", e.what()));
    }
    if (!j.is_object()) return fail("does not hold an object");
    try {
        VehicleSheet s;
        s.title = Text(j, "title");
        s.unlockCost = Int(j, "unlockCost");
        s.upgradeCost = Int(j, "upgradeCost");
        s.upgradeCostMarkup = Float(j, "upgradeCostMarkup", 0, 100);
        s.fuelConsumption = Float(j, "fuelConsumption", 0, 1000);
        if (s.title.empty()) throw SheetError{"title", "empty"};
        if (s.unlockCost < 0) throw SheetError{"unlockCost", "negative"};
        if (s.upgradeCost < 0) throw SheetError{"upgradeCost", "negative"};
        s.maxAttributeList = Attributes(j, "maxAttributeList");
        s.nowAttributeList = Attributes(j, "nowAttributeList");
        for (const json& p : Field(j, "paints", json::value_t::array, "a list")) {
            if (!p.is_object()) throw SheetError{"paints", "holds an entry that is not an object"};
            const json& c = Field(p, "color", json::value_t::array, "a list");
            // This check also keeps the copy below inside the four elements of `ch`.
            if (c.size() < 3 || c.size() > 4) throw SheetError{"paints", "colour needs 3 or 4 channels"};
            // Alpha starts at 1, so a colour of three channels such as [1, 0.5, 0] comes out
            // opaque.
            float ch[4] = {0, 0, 0, 1};
            for (size_t i = 0; i < c.size(); ++i) ch[i] = Unit(c[i], "paints: colour channel");
            s.paints.push_back({Text(p, "name"), engine::Color(ch[0], ch[1], ch[2], ch[3])});
        }
        if (s.paints.empty()) throw SheetError{"paints", "empty"};
        // A sheet without "guns" is valid and leaves the list empty, but a "guns" of the wrong
        // type is still refused.
        if (j.contains("guns")) {
            for (const json& g : Field(j, "guns", json::value_t::array, "a list")) {
                if (!g.is_object()) throw SheetError{"guns", "holds an entry that is not an object"};
                Gun gun{.level = Int(g, "level"), .fpm = Float(g, "fpm", 1, 6000), .damage = Float(g, "damage", 0, 10000)};
                if (gun.level < 0 || gun.level > 10) throw SheetError{"guns", "holds level outside 0..10"};
                // Levels must rise strictly: 0, 3, 5 passes, while 0, 3, 3 fails at the third
                // entry. The first gun has nothing to be compared with.
                if (!s.guns.empty() && gun.level <= s.guns.back().level)
                    throw SheetError{"guns", "levels must rise"};
                s.guns.push_back(gun);
            }
        }
        const json& skill = Field(j, "skill", json::value_t::object, "an object");
        s.skillTitle = Text(skill, "title");
        s.skillDescription = Text(skill, "description");
        s.skillKind = Text(skill, "kind");
        // The kind decides which numbers the sheet must give. Keys that belong to another kind are
        // not looked at, and their fields keep the defaults.
        if (s.skillKind == "golf") {
            const json& chance = Field(skill, "chanceBuffer", json::value_t::array, "a list");
            if (chance.size() != 2) throw SheetError{"skill.chanceBuffer", "needs two numbers"};
            s.chanceBuffer[0] = Unit(chance[0], "skill.chanceBuffer");
            s.chanceBuffer[1] = Unit(chance[1], "skill.chanceBuffer");
        } else if (s.skillKind == "rocket" || s.skillKind == "tank" || s.skillKind == "turbo") {
            const json& variants = Field(skill, "variants", json::value_t::array, "a list");
            if (variants.size() != 2) throw SheetError{"skill.variants", "needs the variants 1 and 2"};
            for (int i = 0; i < 2; ++i) {
                const json& v = variants[static_cast<size_t>(i)];
                if (!v.is_object()) throw SheetError{"skill.variants", "holds an entry that is not an object"};
                // The helpers know only the bare key, so the inner catch adds the path: a bad
                // "ammo" in the second variant is reported as skill.variants[1].ammo.
                try {
                    SkillTuning& t = s.skillVariant[i];
                    t.cooldown = Float(v, "cooldown", 0.1, 600);
                    if (s.skillKind == "turbo") {
                        t.speedUpMultiplier = Float(v, "speedUpMultiplier", 1, 5);
                        t.fuelUse = Float(v, "fuelUse", 0, 1000);
                    } else {
                        t.ammo = Int(v, "ammo");
                        if (t.ammo < 0 || t.ammo > 100000) throw SheetError{"ammo", "outside 0..100000"};
                        t.damage = Float(v, "damage", 0, 100000);
                        t.radius = Float(v, "radius", 0.1, 100);
                        if (s.skillKind == "rocket") {
                            t.rockets = Int(v, "rockets");
                            if (t.rockets < 1 || t.rockets > 500) throw SheetError{"rockets", "outside 1..500"};
                        }
                    }
                } catch (const SheetError& e) {
                    throw SheetError{fmt::format("skill.variants[{}].{}", i, e.field), e.reason};
                }
            }
        } else {
            throw SheetError{"skill.kind", "unknown kind \"" + s.skillKind + "\" (golf, rocket, tank or turbo)"};
        }
        return s;
    } catch (const SheetError& e) {
        return fail(e.field + ": " + e.reason);
    } catch (const json::exception& e) {
        // Catches what the JSON library itself throws while fields are read, so that this too ends
        // as an error text for the caller.
        return fail(e.what());
    }
}

std::string VehicleSheet::FileOf(const std::string& name) {
    return engine::FileUtil::Join(engine::FileUtil::Join(engine::Application::assetsPath(), "vehicles"), name + ".json");
}

VehicleSheet VehicleSheet::Load(const std::string& name, std::string* error) {
    // Read gets a string of its own, so the log has the reason even when the caller passes no
    // `error`. On success `error` is left untouched.
    std::string why;
    if (auto s = Read(FileOf(name), &why)) return *s;
    engine::Log::Error("Vehicle sheet {}", why);
    if (error) *error = why;
    return {};
}

std::vector<std::pair<std::string, std::string>> VehicleSheet::CheckAll(int* checked) {
    // Collects from two sides: the templates bring in sheets that may not exist, the folder brings
    // in sheets without a template. The set lists a path found both ways once and keeps the result
    // sorted.
    std::set<std::string> files;
    for (const std::string& path : engine::Resources::Paths())
        if (path.rfind("Vehicles/", 0) == 0 && engine::Resources::IsTemplate(path))
            files.insert(FileOf(path.substr(9)));
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and the templates' sheets are still checked.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(FileOf("x")).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.insert(entry.path().string());
    std::vector<std::pair<std::string, std::string>> out;
    if (checked) *checked = static_cast<int>(files.size());
    for (const std::string& file : files) {
        std::string error;
        if (Read(file, &error)) continue;
        // Read's error starts with the file name, which the pair already holds, so it is cut off
        // here.
        const std::string prefix = file + ": ";
        out.emplace_back(file, error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
    }
    return out;
}

} // namespace content
