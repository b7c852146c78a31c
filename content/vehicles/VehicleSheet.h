#pragma once
// The tuning of a vehicle that designers change without touching its build: prices,
// attribute limits and starting levels, paints, the skill's texts. One JSON file per
// vehicle in assets/vehicles/, named after the vehicle ("Golf.json").

#include "game/vehicle/Vehicle.h"

#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace content {

struct VehicleSheet {
    /// the gun of one weapon module: the module is named by the level it starts at
    struct Gun {
        int level = 0;
        /// shots per minute
        float fpm = 600;
        /// damage per shot
        float damage = 10;
    };
    /// one skill variant's numbers; which of them a sheet must give depends on the kind
    struct SkillTuning {
        /// seconds from fired to ready (rocket, tank, turbo)
        float cooldown = 10;
        /// ammunition per use (rocket, tank)
        int ammo = 0;
        /// rockets in one volley (rocket)
        int rockets = 0;
        /// blast damage and radius in metres (rocket, tank)
        float damage = 0;
        float radius = 0;
        /// the boost's top speed multiplier and its fuel per second (turbo)
        float speedUpMultiplier = 1.5f;
        float fuelUse = 5;
    };
    struct Paint {
        std::string name;
        engine::Color color;
    };

    std::string title;
    int unlockCost = 0;
    int upgradeCost = 0;
    float upgradeCostMarkup = 1.25f;
    /// fuel per second at full throttle
    float fuelConsumption = 7;
    std::vector<game::Vehicle::AttributeValue> maxAttributeList;
    std::vector<game::Vehicle::AttributeValue> nowAttributeList;
    std::vector<Paint> paints;
    /// one per weapon module, by rising level; optional
    std::vector<Gun> guns;
    /// "golf" (passive), "rocket", "tank" or "turbo"
    std::string skillKind;
    std::string skillTitle;
    std::string skillDescription;
    /// the skill's value for variant "1" and for variant "2"
    float chanceBuffer[2] = {0, 0};
    /// the active skills' variants "1" and "2"
    SkillTuning skillVariant[2];

    /// Reads `file`; none, with the file and the reason in `error`, when it cannot be
    /// read or a field has the wrong form.
    static std::optional<VehicleSheet> Read(const std::string& file, std::string* error);
    /// the same for the text of a sheet; `file` names it in `error`
    static std::optional<VehicleSheet> Parse(const std::string& text, const std::string& file, std::string* error);
    /// <assets>/vehicles/<name>.json
    static std::string FileOf(const std::string& name);
    /// the sheet of `FileOf(name)`; a broken file is logged, its reason put in `error`,
    /// and gives an empty sheet
    static VehicleSheet Load(const std::string& name, std::string* error = nullptr);

    /// Reads the sheet of every registered vehicle template and every other sheet in the
    /// folder; one (file, reason) for each that cannot be used. `checked`, when given, is
    /// set to how many sheets were read.
    static std::vector<std::pair<std::string, std::string>> CheckAll(int* checked = nullptr);
};

} // namespace content
