#include "content/vehicles/VehicleSheet.h"

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

namespace content {

namespace {

using nlohmann::json;

struct SheetError {
    std::string field, reason;
};

const json& Field(const json& j, const char* key, json::value_t type, const char* expected) {
    auto it = j.find(key);
    if (it == j.end()) throw SheetError{key, "missing"};
    bool ok = it->type() == type || (type == json::value_t::number_float && it->is_number()) ||
              (type == json::value_t::number_integer && it->is_number_integer());
    if (!ok) throw SheetError{key, std::string("not ") + expected};
    return *it;
}

int Int(const json& j, const char* key) {
    const json& v = Field(j, key, json::value_t::number_integer, "a whole number");
    if (v.is_number_unsigned() ? v.get<uint64_t>() > 1000000000u : std::abs(v.get<int64_t>()) > 1000000000)
        throw SheetError{key, "out of range"};
    return v.get<int>();
}

float Float(const json& j, const char* key) { return Field(j, key, json::value_t::number_float, "a number").get<float>(); }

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
        for (const auto& seen : out)
            if (static_cast<int>(seen.type) == type)
                throw SheetError{key, "names attribute type " + std::to_string(type) + " twice"};
        out.push_back({static_cast<game::Vehicle::AttributeType>(type), value});
    }
    if (out.size() != 6) throw SheetError{key, "must give each of the six attributes once"};
    return out;
}

} // namespace

std::optional<VehicleSheet> VehicleSheet::Read(const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file + ": " + why;
        return std::optional<VehicleSheet>();
    };
    auto text = engine::FileUtil::ReadFile(file);
    if (!text) return fail("cannot be read");
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) return fail("is not valid JSON");
    if (!j.is_object()) return fail("does not hold an object");
    try {
        VehicleSheet s;
        s.title = Text(j, "title");
        s.unlockCost = Int(j, "unlockCost");
        s.upgradeCost = Int(j, "upgradeCost");
        s.upgradeCostMarkup = Float(j, "upgradeCostMarkup");
        s.fuelConsumption = Float(j, "fuelConsumption");
        if (s.unlockCost < 0 || s.upgradeCost < 0 || s.upgradeCostMarkup < 0) throw SheetError{"prices", "negative"};
        s.maxAttributeList = Attributes(j, "maxAttributeList");
        s.nowAttributeList = Attributes(j, "nowAttributeList");
        for (const json& p : Field(j, "paints", json::value_t::array, "a list")) {
            if (!p.is_object()) throw SheetError{"paints", "holds an entry that is not an object"};
            const json& c = Field(p, "color", json::value_t::array, "a list");
            if (c.size() < 3 || c.size() > 4) throw SheetError{"paints", "colour needs 3 or 4 channels"};
            float ch[4] = {0, 0, 0, 1};
            for (size_t i = 0; i < c.size(); ++i) {
                if (!c[i].is_number()) throw SheetError{"paints", "colour channel is not a number"};
                ch[i] = c[i].get<float>();
            }
            s.paints.push_back({Text(p, "name"), engine::Color(ch[0], ch[1], ch[2], ch[3])});
        }
        if (s.paints.empty()) throw SheetError{"paints", "empty"};
        if (j.contains("guns")) {
            for (const json& g : Field(j, "guns", json::value_t::array, "a list")) {
                if (!g.is_object()) throw SheetError{"guns", "holds an entry that is not an object"};
                Gun gun{.level = Int(g, "level"), .fpm = Float(g, "fpm"), .damage = Float(g, "damage")};
                if (gun.level < 0 || gun.level > 10) throw SheetError{"guns", "holds level outside 0..10"};
                if (!(gun.fpm > 0 && gun.fpm <= 6000)) throw SheetError{"guns", "fpm must lie in (0, 6000]"};
                if (!(gun.damage >= 0 && gun.damage <= 10000)) throw SheetError{"guns", "damage must lie in 0..10000"};
                if (!s.guns.empty() && gun.level <= s.guns.back().level)
                    throw SheetError{"guns", "levels must rise"};
                s.guns.push_back(gun);
            }
        }
        const json& skill = Field(j, "skill", json::value_t::object, "an object");
        s.skillTitle = Text(skill, "title");
        s.skillDescription = Text(skill, "description");
        const json& chance = Field(skill, "chanceBuffer", json::value_t::array, "a list");
        if (chance.size() != 2 || !chance[0].is_number() || !chance[1].is_number())
            throw SheetError{"skill.chanceBuffer", "needs two numbers"};
        s.chanceBuffer[0] = chance[0].get<float>();
        s.chanceBuffer[1] = chance[1].get<float>();
        return s;
    } catch (const SheetError& e) {
        return fail(e.field + ": " + e.reason);
    }
}

VehicleSheet VehicleSheet::Load(const std::string& name) {
    std::string file = engine::FileUtil::Join(engine::FileUtil::Join(engine::Application::assetsPath(), "vehicles"),
                                              name + ".json");
    std::string error;
    if (auto s = Read(file, &error)) return *s;
    engine::Log::Error("Vehicle sheet {}", error);
    return {};
}

} // namespace content
