// Every vehicle of the roster: its template builds in the layout the vehicle code reads,
// at level 0 and fully upgraded, with its skill variants and its sheet; prices rise
// along the showroom order.

#include "content/vehicles/VehicleSheet.h"
#include "content/vehicles/Vehicles.h"
#include "game/vehicle/GolfSkill.h"
#include "game/vehicle/RocketSkill.h"
#include "game/vehicle/TankSkill.h"
#include "game/vehicle/TurboSkill.h"
#include "tests/game/vehicle/VehicleWorld.h"
#include "tests/support/Assets.h"

#include <fstream>
#include <functional>

namespace vehicle_test {
namespace {

// Holds a table of the five vehicles and uses it to build each registered template, at level 0 and
// at level 10, on a road. After the car has settled, its layers, tags, shown modules, skill and
// wheels are compared with what the vehicle code reads. The remaining tests work on the JSON
// sheets: the whole folder has to read without complaint, and copies of the Pickup sheet with one
// field broken have to be refused with an error naming the file and the field.
struct Entry {
    const char* name;
    game::Skill::Types type;
    /// true when a skill variant object carries the behaviour of this vehicle's skill
    std::function<bool(GameObject*)> hasSkill;
};

// Looks on the given object itself. As a plain function template its instances can be stored
// directly in Entry::hasSkill.
template <class T>
bool Has(GameObject* g) {
    return g->GetComponent<T>() != nullptr;
}

// The order is part of the test: the price check walks this list and expects each vehicle to cost
// more than the one before. Two entries share the turbo skill.
const std::vector<Entry>& Roster() {
    static const std::vector<Entry> roster = {
        {"Golf", game::Skill::Types::Passive, Has<game::GolfSkill>},
        {"Pickup", game::Skill::Types::Active, Has<game::RocketSkill>},
        {"Bulldog", game::Skill::Types::Active, Has<game::TankSkill>},
        {"Viper", game::Skill::Types::Active, Has<game::TurboSkill>},
        {"Harvester", game::Skill::Types::Active, Has<game::TurboSkill>},
    };
    return roster;
}

class Roster_ : public VehicleWorld {
protected:
    void SetUp() override {
        content::RegisterVehicles();
        GameObject* road = GameObject::Create("Road");
        road->transform()->SetPosition({0, -0.5f, 0});
        // The box is 1 m high and centred at -0.5, so the road surface lies at y = 0 and the cars
        // drop onto it from 1.2.
        road->AddComponent<BoxCollider>(Vector3(400, 1, 4000));
    }
};

TEST_F(Roster_, EveryTemplateBuildsInTheVehicleLayoutAtLevelZeroAndFullyUpgraded) {
    // Starting at -1 lets the first vehicle be free, as 0 > -1. After that, equal prices fail just
    // as falling ones do.
    int lastPrice = -1;
    for (const Entry& e : Roster()) {
        SCOPED_TRACE(e.name);
        Vehicle* templ = Resources::Load<Vehicle>(std::string("Vehicles/") + e.name);
        ASSERT_NE(templ, nullptr);
        EXPECT_TRUE(templ->sheetError.empty()) << templ->sheetError;
        EXPECT_GT(templ->unlockCost, lastPrice) << "prices rise along the showroom order";
        lastPrice = templ->unlockCost;
        EXPECT_EQ(templ->maxAttributeList.size(), 6u);
        EXPECT_FALSE(templ->paintMaterials.empty());

        for (int level : {0, 10}) {
            SCOPED_TRACE(level);
            // Leaves only the record for this level, so the car cannot pick up the attributes of
            // the previous round.
            game::Data::Player().vehicleList.clear();
            auto& record = Record(e.name, {});
            // At level 0 the template's own starting values stay as they are. For level 10 the
            // loop below raises each attribute.
            record.attributeList = templ->nowAttributeList;
            if (level > 0)
                for (auto& a : record.attributeList) a.value = level;
            GameObject* car = Instantiate(templ->gameObject(), Vector3(0, 1.2f, 0), Quaternion::identity());
            auto* vehicle = car->GetComponent<Vehicle>();
            auto* vc = car->GetComponent<VehicleController>();
            ASSERT_NE(vehicle, nullptr);
            ASSERT_NE(vc, nullptr);
            // One second of frames for the car to fall and come to rest, which the wheel and tilt
            // checks at the end depend on.
            Tick(50);
            EXPECT_EQ(car->tag, "Player");
            // The argument true includes inactive children, so the colliders of modules that are
            // not shown at this level are checked too.
            for (Collider* c : car->GetComponentsInChildren<Collider>(true)) {
                SCOPED_TRACE(c->gameObject()->name);
                if (c->isTrigger()) {
                    // Of the triggers only the supplement sphere has a rule, about layers it must
                    // not be on. Others may use any layer.
                    if (c == vehicle->supplementSphereCollider.get()) {
                        const int layer = c->gameObject()->layer;
                        EXPECT_TRUE(layer != 3 && layer != 6 && layer != 17);
                    }
                } else {
                    // Solid parts have to be on the player layer. The aiming tests exclude that
                    // layer from the aim ray, so a part elsewhere could catch the ray before the
                    // target.
                    EXPECT_EQ(c->gameObject()->layer, Vehicle::kPlayerLayer);
                    EXPECT_TRUE(c->CompareTag("Player") || c->CompareTag("NoDamage"));
                }
            }
            for (const char* group : {"Armor", "Fuel", "Weapon", "Speed"}) {
                if (level == 0) EXPECT_EQ(Shown(vehicle, group), std::vector<std::string>{"0"}) << group;
                else EXPECT_FALSE(Shown(vehicle, group).empty()) << group;
            }
            EXPECT_EQ(Shown(vehicle, "Weapon").size(), 1u) << "one gun at a time";
            // Skill variants are numbered from 1, unlike the other groups, where the module shown
            // at level 0 is called "0".
            EXPECT_EQ(Shown(vehicle, "Skill"), std::vector<std::string>{level == 0 ? "1" : "2"});
            ASSERT_TRUE(Vehicle::skill);
            EXPECT_EQ(Vehicle::skill->type, e.type);
            EXPECT_FALSE(Vehicle::skill->title.empty());
            EXPECT_FALSE(Vehicle::skill->icon.empty());
            // Both variants are inspected whichever is shown, since an upgrade switches from one
            // to the other.
            for (const char* variant : {"1", "2"}) {
                Transform* v = Vehicle::skill->transform()->Find(variant);
                ASSERT_NE(v, nullptr) << variant;
                EXPECT_TRUE(e.hasSkill(v->gameObject())) << variant;
            }
            EXPECT_EQ(vehicle->GroundedWeelCount(), 4) << "settled on its wheels";
            // An up.y above 0.95 allows a tilt of roughly 18 degrees.
            EXPECT_GT(car->transform()->up().y, 0.95f);
            ASSERT_TRUE(vehicle->audioRoad);
            ASSERT_TRUE(vehicle->characterAnimator);
            // The next car is created at the same place, so this one has to be gone before it.
            Destroy(car);
            Tick();
        }
    }
}

TEST_F(Roster_, EverySheetOfTheFolderReads) {
    // The loop body runs once per unreadable sheet and adds one failure with its reason. An empty
    // result is the passing case.
    for (const auto& [file, why] : content::VehicleSheet::CheckAll()) ADD_FAILURE() << file << ": " << why;
}

TEST_F(Roster_, ASheetWithAMissingAttributeANegativeCostOrAnUnknownSkillIsRefusedByField) {
    const std::string good = testing_support::ReadAsset("vehicles/Pickup.json");
    ASSERT_FALSE(good.empty());
    struct Case {
        std::string from, to, expect;
    };
    // Each case replaces one exact piece of text. The cost of -9223372036854775808 is the lowest
    // signed 64-bit value and has to be reported as out of range, not just as negative.
    for (const Case& c : {Case{"{\"type\": 2, \"value\": 4},", "", "maxAttributeList"},
                          Case{"\"unlockCost\": 600", "\"unlockCost\": -5", "unlockCost: negative"},
                          Case{"\"unlockCost\": 600", "\"unlockCost\": -9223372036854775808", "unlockCost: out of range"},
                          Case{"\"kind\": \"rocket\"", "\"kind\": \"laser\"", "skill.kind: unknown kind \"laser\""},
                          Case{"\"kind\": \"rocket\",", "", "kind: missing"},
                          Case{"\"rockets\": 20, ", "", "skill.variants[1].rockets: missing"},
                          Case{"\"ammo\": 60, \"rockets\": 12", "\"ammo\": -1, \"rockets\": 12", "variants[0].ammo"}}) {
        SCOPED_TRACE(c.expect);
        std::string text = good;
        const size_t at = text.find(c.from);
        // If the sheet's wording or spacing changes, the search text is no longer found and the
        // test stops here, instead of reading an undamaged sheet.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        const std::string file = data.path + "/Broken.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Read opens the file. Each case overwrites the last one.
        std::ofstream(file) << text;
        std::string error;
        EXPECT_FALSE(content::VehicleSheet::Read(file, &error));
        // The message must contain the path as well as the field, so that a broken sheet can be
        // traced from the text alone.
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

} // namespace
} // namespace vehicle_test
