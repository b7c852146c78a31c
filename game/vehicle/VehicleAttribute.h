#pragma once
// The vehicle's attribute model as the player record stores it. It lives here, ahead of
// the Vehicle component, so that the record can be read without the vehicle code; the
// component adopts these as Vehicle::AttributeType and Vehicle::AttributeValue.

#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

/// Stored as its integer value; the numbers are part of the save format.
enum class VehicleAttributeType : int32_t {
    Armor = 0,
    Fuel = 1,
    Weapon = 2,
    Speed = 3,
    Terrain = 4,
    Loot = 5,
};

inline constexpr VehicleAttributeType kVehicleAttributeTypes[] = {
    VehicleAttributeType::Armor, VehicleAttributeType::Fuel,    VehicleAttributeType::Weapon,
    VehicleAttributeType::Speed, VehicleAttributeType::Terrain, VehicleAttributeType::Loot,
};

/// the type's name as the menus' attribute rows are named: "Armor", "Fuel", ...
inline const char* VehicleAttributeName(VehicleAttributeType t) {
    switch (t) {
    case VehicleAttributeType::Armor: return "Armor";
    case VehicleAttributeType::Fuel: return "Fuel";
    case VehicleAttributeType::Weapon: return "Weapon";
    case VehicleAttributeType::Speed: return "Speed";
    case VehicleAttributeType::Terrain: return "Terrain";
    case VehicleAttributeType::Loot: return "Loot";
    }
    return "";
}

/// the type of that exact name; none for any other text
inline std::optional<VehicleAttributeType> VehicleAttributeFromName(std::string_view name) {
    for (VehicleAttributeType t : kVehicleAttributeTypes)
        if (name == VehicleAttributeName(t)) return t;
    return std::nullopt;
}

/// One attribute's level (0..10 on the showroom's bars).
struct VehicleAttributeValue {
    VehicleAttributeType type = VehicleAttributeType::Armor;
    int32_t value = 0;

    /// field list of the saved form (see game/data/RecordJson.h)
    template <class S, class V>
    static void Fields(S& s, V&& v) {
        v("type", s.type);
        v("value", s.value);
    }
    bool operator==(const VehicleAttributeValue&) const = default;
};

} // namespace game
