// Attribute levels into modules and numbers: shown module objects, full resources, top
// speed, pick-up reach, paint, the skill variant, IsMax, upgrade prices, bad templates.

#include "tests/game/vehicle/VehicleWorld.h"

namespace vehicle_test {
namespace {

using T = Vehicle::AttributeType;
using Names = std::vector<std::string>;

class VehicleModules : public VehicleWorld {};

TEST_F(VehicleModules, ArmorFuelAndSpeedShowEveryModuleTheLevelReaches) {
    Layout layout;
    // Level 3 lies between two armor modules: "0" and "2" are at or below it and show, "4" is
    // above it and stays hidden.
    layout.armor = {"0", "2", "4"};
    // The children are out of numeric order, so each has to be weighed against the level by
    // itself; stopping at "4", the first one above level 1, would hide the other two.
    layout.fuel = {"4", "0", "1"};
    layout.speed = {"0", "5", "10"};
    Record("Truck", {{T::Armor, 3}, {T::Fuel, 1}, {T::Weapon, 0}, {T::Speed, 10}, {T::Loot, 0}});
    Vehicle* v = MakeVehicle("Truck", layout);
    EXPECT_EQ(Shown(v, "Armor"), (Names{"0", "2"}));
    EXPECT_EQ(Shown(v, "Fuel"), (Names{"0", "1"}));
    EXPECT_EQ(Shown(v, "Speed"), (Names{"0", "5", "10"}));
    EXPECT_EQ(Shown(v, "Decals"), Names{}) << "groups not read by name are only hidden";
    EXPECT_EQ(v->armor, 3);
    // Level 0 gives 150 and each level 150 more, so level 3 gives 150 + 3 x 150 = 600. The highest
    // module shown is "2", but the number follows the level.
    EXPECT_EQ(Vehicle::baseHealth, 600);
    EXPECT_EQ(Vehicle::health, 600);
    EXPECT_EQ(Vehicle::baseFuel, 230);
    EXPECT_EQ(Vehicle::fuel, 230);
    EXPECT_FLOAT_EQ(Vehicle::controller->maxForwardSpeed, 22);
}

TEST_F(VehicleModules, LevelsGiveTheirNumbers) {
    struct Row {
        int level;
        float health, fuel, ammo, speed;
    };
    // Each number grows evenly with the level: health by 150, fuel by 30, ammo by 50 and speed by
    // 1.2. Level 5 thus gives fuel 200 + 5 x 30 = 350 and speed 10 + 5 x 1.2 = 16.
    for (const Row& r : {Row{0, 150, 200, 100, 10}, Row{1, 300, 230, 150, 11.2f}, Row{5, 900, 350, 350, 16},
                         Row{10, 1650, 500, 600, 22}}) {
        SCOPED_TRACE(r.level);
        game::Data::Player().vehicleList.clear();
        Record("Car", AllAt(r.level));
        Vehicle* v = MakeVehicle("Car");
        EXPECT_EQ(Vehicle::baseHealth, r.health);
        EXPECT_EQ(Vehicle::baseFuel, r.fuel);
        EXPECT_EQ(Vehicle::baseAmmo, r.ammo);
        EXPECT_EQ(Vehicle::ammo, r.ammo);
        EXPECT_FLOAT_EQ(Vehicle::controller->maxForwardSpeed, r.speed);
        DestroyImmediate(v->gameObject());
    }
}

TEST_F(VehicleModules, OneGunIsMountedTheLastInChildOrderThatTheLevelReaches) {
    struct Case {
        Names modules;
        int level;
        Names shown;
        float ammo; // -1: left as it was
    };
    // Reached modules compete by child order, not by number: at level 5 both "3" and "0" qualify
    // and "0" wins as the later child. At level 1 neither "2" nor "4" qualifies, so no gun shows
    // and the ammo is not touched.
    for (const Case& c : {Case{{"0", "3", "6"}, 4, {"3"}, 300}, Case{{"3", "0"}, 5, {"0"}, 350},
                          Case{{"2", "4"}, 1, {}, -1}, Case{{"0", "3", "6"}, 6, {"6"}, 400}}) {
        SCOPED_TRACE(c.level);
        game::Data::Player().vehicleList.clear();
        // Ammo is static and outlives the vehicle, so an odd value is set first; finding 77
        // afterwards shows that the pass left it alone.
        Vehicle::baseAmmo = Vehicle::ammo = 77;
        Layout layout;
        layout.weapon = c.modules;
        Record("Jeep", {{T::Armor, 0}, {T::Fuel, 0}, {T::Weapon, c.level}, {T::Speed, 0}, {T::Loot, 0}});
        Vehicle* v = MakeVehicle("Jeep", layout);
        EXPECT_EQ(Shown(v, "Weapon"), c.shown);
        EXPECT_EQ(Vehicle::baseAmmo, c.ammo < 0 ? 77 : c.ammo);
        EXPECT_EQ(Vehicle::ammo, c.ammo < 0 ? 77 : c.ammo);
        DestroyImmediate(v->gameObject());
    }
}

TEST_F(VehicleModules, LootWidensTheReachOnEveryPassAndUpgradesRefill) {
    auto& record = Record("Buggy", {{T::Armor, 1}, {T::Fuel, 0}, {T::Weapon, 0}, {T::Speed, 0}, {T::Loot, 2}});
    Vehicle* v = MakeVehicle("Buggy", {}, 3);
    // The loot level is added to the reach: 3 + 2 = 5. The second pass below adds it again to the
    // widened sphere, giving 7.
    EXPECT_FLOAT_EQ(sphere->radius(), 5);
    Vehicle::health = 12;
    v->ApplyModule();
    EXPECT_FLOAT_EQ(sphere->radius(), 7);
    EXPECT_EQ(Vehicle::health, 300);

    // Index 0 is armor because it was recorded first. The next pass reads the new level from the
    // record: 150 + 2 x 150 = 450.
    record.attributeList[0].value = 2; // an upgrade bought in the showroom
    v->CallMethod("ApplyModule");
    EXPECT_EQ(Vehicle::baseHealth, 450);
    EXPECT_EQ(Vehicle::health, 450);
}

TEST_F(VehicleModules, TheUpgradedSkillShowsOnceTheLevelsReachTheMaximaInTotal) {
    // maxima of 5 everywhere (sum 30)
    struct Case {
        Levels levels;
        bool max;
    };
    Levels oneShort = AllAt(5);
    oneShort[4].second = 4;
    // Three attributes at 10 and three at 0 also make 30: the sums are compared, not each
    // attribute with its own maximum.
    Levels uneven = {{T::Armor, 10}, {T::Fuel, 10}, {T::Weapon, 10}, {T::Speed, 0}, {T::Terrain, 0}, {T::Loot, 0}};
    for (const Case& c : {Case{AllAt(5), true}, Case{oneShort, false}, Case{uneven, true}}) {
        game::Data::Player().vehicleList.clear();
        Record("Tank", c.levels);
        Vehicle* v = MakeVehicle("Tank");
        EXPECT_EQ(v->IsMax(), c.max);
        EXPECT_EQ(Shown(v, "Skill"), (Names{c.max ? "2" : "1"}));
        DestroyImmediate(v->gameObject());
    }
}

TEST_F(VehicleModules, TheRecordIsFoundByTheNameWithoutCloneAndWithoutOneTheVehicleStaysBare) {
    Record("Golf Cart", AllAt(1));
    for (const char* name : {"Golf Cart", "Golf Cart(Clone)", "Golf Cart(Clone)(Clone)"}) {
        SCOPED_TRACE(name);
        Vehicle::baseHealth = 0;
        Vehicle* v = MakeVehicle(name);
        ASSERT_NE(v->Record(), nullptr);
        EXPECT_EQ(Vehicle::baseHealth, 300);
        DestroyImmediate(v->gameObject());
    }

    Vehicle::baseHealth = Vehicle::health = 42;
    Vehicle::baseFuel = 43;
    Layout layout;
    layout.armor = {"0", "1"};
    // One letter more than the recorded name, so a search by prefix would wrongly find a record
    // here.
    Vehicle* bare = MakeVehicle("Golf Carts", layout, 3);
    EXPECT_EQ(bare->Record(), nullptr);
    EXPECT_FALSE(bare->IsMax());
    for (const char* group : {"Armor", "Fuel", "Weapon", "Speed", "Skill"}) EXPECT_EQ(Shown(bare, group), Names{});
    EXPECT_EQ(Vehicle::baseHealth, 42);
    EXPECT_EQ(Vehicle::health, 42) << "a vehicle without a record keeps the values left before it";
    EXPECT_EQ(Vehicle::baseFuel, 43);
    EXPECT_FLOAT_EQ(sphere->radius(), 3);
}

TEST_F(VehicleModules, ThePaintIsTheRecordsChoiceAndABadIndexOnlyLeavesThePaintAlone) {
    Record("Van", AllAt(2), 1);
    Vehicle* v = MakeVehicle("Van");
    EXPECT_EQ(v->meshs[0]->sharedMaterial(), v->paintMaterials[1]);

    for (int bad : {2, -1}) {
        game::Data::Player().vehicleList.clear();
        Record("Van", AllAt(2), bad);
        engine::Log::Capture log;
        Vehicle::baseHealth = 0;
        // The same vehicle goes through another pass, so the material of index 1 is still on its
        // mesh and a change made by the bad index would show.
        v->ApplyModule();
        EXPECT_TRUE(log.Contains("paint")) << bad;
        EXPECT_EQ(v->meshs[0]->sharedMaterial(), v->paintMaterials[1]);
        EXPECT_EQ(Vehicle::baseHealth, 450) << "the rest of the vehicle is still set up";
    }
}

TEST_F(VehicleModules, ARecordLackingAnAttributeCountsItAsLevelZero) {
    // Fuel, speed and loot are missing, and armor appears twice. Taking the second armor entry
    // would give 150 + 7 x 150 = 1200 instead of 450.
    Record("Van", {{T::Armor, 2}, {T::Weapon, 1}, {T::Armor, 7}});
    engine::Log::Capture log;
    MakeVehicle("Van");
    EXPECT_EQ(Vehicle::baseHealth, 450) << "the first entry of a type counts";
    EXPECT_EQ(Vehicle::baseFuel, 200);
    EXPECT_EQ(Vehicle::baseAmmo, 150);
    EXPECT_TRUE(log.Contains("no level"));
}

TEST_F(VehicleModules, ABrokenModuleListStopsThePassWithAnError) {
    struct Case {
        Layout layout;
        const char* error;
        float health; // baseHealth after the pass
    };
    Layout badName;
    badName.armor = {"0", "plate"};
    Layout badSpeed;
    badSpeed.speed = {"x1"};
    Layout noSkill;
    noSkill.skill = false;
    // The health tells how far the pass got: a bad armor name stops it before health is set, so
    // the 0 stays, while speed and skill are read later, when level 1 has already given 300.
    for (const Case& c : {Case{badName, "plate", 0}, Case{badSpeed, "x1", 300}, Case{noSkill, "Skill", 300}}) {
        SCOPED_TRACE(c.error);
        game::Data::Player().vehicleList.clear();
        Record("Van", AllAt(1));
        Vehicle::baseHealth = 0;
        engine::Log::Capture log;
        Vehicle* v = MakeVehicle("Van", c.layout);
        EXPECT_TRUE(log.Contains(c.error));
        EXPECT_EQ(Vehicle::baseHealth, c.health);
        DestroyImmediate(v->gameObject());
    }
}

TEST_F(VehicleModules, UpgradePricesRoundHalvesToEven) {
    struct Case {
        int cost;
        float markup;
        int level;
        int price;
    };
    Record("Van", AllAt(0));
    Vehicle* v = MakeVehicle("Van");
    // The price is cost x markup x (level + 1). 1.25 is exact in binary, so the halves are true
    // ties: 12.5 goes down to 12, 37.5 up to 38 and 2.5 down to 2, each to its even neighbour.
    for (const Case& c : {Case{100, 1.25f, 0, 125}, Case{100, 1.25f, 1, 250}, Case{100, 1.25f, 2, 375},
                          Case{10, 1.25f, 0, 12}, Case{10, 1.25f, 2, 38}, Case{2, 1.25f, 0, 2},
                          Case{10, 1.1f, 0, 11}, Case{6, 1.25f, 4, 38}}) {
        SCOPED_TRACE(testing::Message() << c.cost << " x " << c.markup << " at " << c.level);
        v->upgradeCost = c.cost;
        v->upgradeCostMarkup = c.markup;
        EXPECT_EQ(v->UpgradePrice(c.level), c.price);
    }
}

} // namespace
} // namespace vehicle_test
