#pragma once
// The vehicle's attribute model as the player record stores it. It lives here, ahead of
// the Vehicle component, so that the record can be read without the vehicle code; the
// component adopts these as Vehicle::AttributeType and Vehicle::AttributeValue.

#include <cstdint>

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
