// The Golf template: its layout, its data sheet, and a drive on a flat road.

#include "content/vehicles/VehicleSheet.h"
#include "tests/support/Assets.h"
#include "content/vehicles/Vehicles.h"
#include "game/vehicle/GolfSkill.h"
#include "game/vehicle/Gun.h"
#include "tests/game/vehicle/VehicleWorld.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace vehicle_test {
namespace {

// Loads the registered Golf template, gives the player a record for it and drops an instance onto
// a flat road, then checks what the vehicle made of its sheet and levels. Spawn must run before a
// test uses the golf, vehicle or vc fields, because the instance picks its modules from the
// record. Two tests need no car: they feed faulty sheets to the reader and to the template's
// builder and look at the error text. Vehicle state is static, so the base fixture resets it
// before and after each test.
class Golf : public VehicleWorld {
protected:
    GameObject* golf = nullptr;
    Vehicle* vehicle = nullptr;
    VehicleController* vc = nullptr;
    // No real chance is negative, so any other value shows that a skill variant called the hook.
    float deployBuffer = -1;

    void SetUp() override {
        content::RegisterVehicles();
        // The hook captures this fixture and must not be called after it is gone; the base
        // destructor calls VehicleRunLink::Reset.
        VehicleRunLink::setSupplementDeployBuffer = [this](float b) { deployBuffer = b; };
        // The box is 1 m high and centred at -0.5, so its top lies at y = 0; half of its 4000 m
        // length is ahead of the car.
        GameObject* road = GameObject::Create("Road");
        road->transform()->SetPosition({0, -0.5f, 0});
        road->AddComponent<BoxCollider>(Vector3(400, 1, 4000));
    }

    // A negative level keeps the template's own levels; zero or more sets every attribute to that
    // level. A failed ASSERT in here leaves Spawn but not the calling test, which then runs on
    // with whatever was set so far.
    void Spawn(int level = -1) {
        Vehicle* templ = Resources::Load<Vehicle>("Vehicles/Golf");
        ASSERT_NE(templ, nullptr);
        // a newly unlocked vehicle starts with the template's levels
        auto& record = Record("Golf", {});
        // The record must be complete before Instantiate, since the new car reads its levels from
        // it. The reference points into the vehicle list, so no second record may be added while
        // it is in use.
        record.attributeList = templ->nowAttributeList;
        if (level >= 0)
            for (auto& a : record.attributeList) a.value = level;
        golf = Instantiate(templ->gameObject(), Vector3(0, 1.2f, 0), Quaternion::identity());
        ASSERT_NE(golf, nullptr);
        vehicle = golf->GetComponent<Vehicle>();
        vc = golf->GetComponent<VehicleController>();
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(vc, nullptr);
        Tick(50); // settle on the suspension
    }
};

TEST_F(Golf, TheTemplateCarriesItsSheetAndALayoutTheVehicleCodeReads) {
    Vehicle* templ = Resources::Load<Vehicle>("Vehicles/Golf");
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->title, "Golf");
    EXPECT_EQ(templ->paintMaterials.size(), 3u);
    // The sheet's upgrade cost of 40 times its markup of 1.25 gives 50.
    EXPECT_EQ(templ->UpgradePrice(0), 50);
    // Sets drop repeats: six entries with one type given twice would count as five.
    std::set<int> maxTypes, nowTypes;
    for (auto& a : templ->maxAttributeList) maxTypes.insert(static_cast<int>(a.type));
    for (auto& a : templ->nowAttributeList) nowTypes.insert(static_cast<int>(a.type));
    EXPECT_EQ(maxTypes.size(), 6u);
    EXPECT_EQ(nowTypes.size(), 6u);

    Spawn();
    EXPECT_EQ(golf->name, "Golf(Clone)");
    EXPECT_EQ(golf->tag, "Player");
    // Passing true takes in inactive objects, so the hidden modules of higher levels are checked
    // as well.
    for (Collider* c : golf->GetComponentsInChildren<Collider>(true)) {
        SCOPED_TRACE(c->gameObject()->name);
        if (c->isTrigger()) {
            EXPECT_EQ(c, vehicle->supplementSphereCollider.get());
            int layer = c->gameObject()->layer;
            EXPECT_TRUE(layer != 3 && layer != 6 && layer != 17) << "the reach must not collect packs itself";
        } else {
            // Guns leave this layer out of their hit mask, so a solid part on another layer could
            // stop the car's own shots.
            EXPECT_EQ(c->gameObject()->layer, Vehicle::kPlayerLayer);
            EXPECT_TRUE(c->CompareTag("Player") || c->CompareTag("NoDamage"));
        }
    }
    for (GameObject* tagged : GameObject::FindGameObjectsWithTag("Player"))
        EXPECT_TRUE(tagged->transform() == golf->transform() || tagged->transform()->IsChildOf(golf->transform()));

    Transform* list = golf->transform()->Find("ModuleList");
    ASSERT_NE(list, nullptr);
    for (const char* group : {"Armor", "Fuel", "Weapon", "Speed"}) {
        Transform* g = list->Find(group);
        ASSERT_NE(g, nullptr) << group;
        EXPECT_GE(g->childCount(), 2) << group;
    }
    EXPECT_EQ(Shown(vehicle, "Armor"), std::vector<std::string>{"0"});
    EXPECT_EQ(Shown(vehicle, "Weapon"), std::vector<std::string>{"0"});
    EXPECT_EQ(Shown(vehicle, "Skill"), std::vector<std::string>{"1"});
    // The static skill is the one the spawned car published, and its variants are looked up by
    // name below, the hidden one included.
    ASSERT_TRUE(Vehicle::skill);
    EXPECT_EQ(Vehicle::skill->type, game::Skill::Types::Passive);
    EXPECT_FALSE(Vehicle::skill->title.empty());
    for (const char* variant : {"1", "2"}) {
        Transform* v = Vehicle::skill->transform()->Find(variant);
        ASSERT_NE(v, nullptr);
        EXPECT_NE(v->gameObject()->GetComponent<game::GolfSkill>(), nullptr);
    }
    // 0.2 is the first entry of the sheet's pair of chances; the second, 0.4, belongs to variant
    // 2.
    EXPECT_FLOAT_EQ(deployBuffer, 0.2f) << "the shown variant hands its chance to the run";

    EXPECT_EQ(Vehicle::baseHealth, 150);
    EXPECT_FALSE(Vehicle::smoke->activeSelf());
    EXPECT_FALSE(Vehicle::fire->activeSelf());
    ASSERT_TRUE(vehicle->audioRoad);
    EXPECT_TRUE(vehicle->audioRoad->loop);
    ASSERT_TRUE(vehicle->characterAnimator);
    EXPECT_TRUE(vehicle->characterAnimator->HasParameter("InputH"));
}

TEST_F(Golf, AFullyUpgradedGolfShowsItsTopModulesAndTheSecondSkill) {
    // Level 10 lies above the sheet's maximum of 4 for type 5, and the car must still count as
    // fully upgraded.
    Spawn(10);
    EXPECT_TRUE(vehicle->IsMax());
    EXPECT_EQ(Shown(vehicle, "Skill"), std::vector<std::string>{"2"});
    EXPECT_FLOAT_EQ(deployBuffer, 0.4f);
    // Armour modules add up, so all of them show at the top level, while a weapon replaces the one
    // before and leaves a single child shown.
    EXPECT_EQ(Shown(vehicle, "Armor").size(), golf->transform()->Find("ModuleList/Armor")->childCount());
    EXPECT_EQ(Shown(vehicle, "Weapon").size(), 1u);
}

TEST_F(Golf, DrivesStraightUpTheRoadUnderThrottleAndMakesRoadNoise) {
    Spawn();
    EXPECT_EQ(vehicle->GroundedWeelCount(), 4);
    Vector3 start = golf->transform()->position();
    vc->throttleInput = 1;
    Tick(250); // 5 s
    Vector3 end = golf->transform()->position();
    EXPECT_GT(end.z - start.z, 20);
    EXPECT_LT(std::fabs(end.x - start.x), 1);
    EXPECT_GT(golf->transform()->up().y, 0.95f);
    EXPECT_LE(vc->forwardSpeed(), vc->maxForwardSpeed + 0.5f);
    EXPECT_GT(vc->forwardSpeed(), 0.8f * vc->maxForwardSpeed);
    EXPECT_EQ(vehicle->GroundedWeelCount(), 4);
    // At the sheet's 9.5 a second, 5 s burn 47.5. One step burns 0.19, so the tolerance of 0.5
    // allows for about two steps.
    EXPECT_NEAR(Vehicle::fuel, Vehicle::baseFuel - 5 * vehicle->fuelConsumption, 0.5f)
        << "5 s at full throttle burn five seconds' worth";
    EXPECT_NEAR(vehicle->audioRoad->volume, 2, 0.15f) << "speed 10 m/s on four wheels";

    // the driver leans into a turn
    Transform* torso = golf->transform()->Find("Driver/Torso");
    ASSERT_NE(torso, nullptr);
    vc->steerInput = 1;
    Tick(10);
    EXPECT_FLOAT_EQ(vehicle->characterAnimator->GetFloat("InputH"), 1);
    float roll = torso->localEulerAngles().z;
    // Euler angles are read as 0 to 360, so a lean of -10 degrees arrives as 350 and is brought
    // back to -10 before the comparison.
    if (roll > 180) roll -= 360;
    EXPECT_LT(roll, -5);

    // thrown into the air: no wheel on the ground, no road noise
    golf->transform()->SetPosition(golf->transform()->position() + Vector3(0, 30, 0));
    // The wheels' ground contact is renewed by physics steps, so the move shows only after
    // ticking.
    Tick(2);
    EXPECT_EQ(vehicle->GroundedWeelCount(), 0);
    EXPECT_EQ(vehicle->audioRoad->volume, 0);
    EXPECT_EQ(vehicle->audioRoad->pitch, 0);
}

TEST_F(Golf, ASheetWithAFaultNamesTheFileAndTheField) {
    const std::string good = testing_support::ReadAsset("vehicles/Golf.json");
    ASSERT_FALSE(good.empty());
    struct Case {
        std::string from, to, expect;
    };
    // Each case changes one spot of the good sheet and names a piece of the error it must cause.
    // Turning type 5 into type 4 makes type 4 appear twice, and dropping the last brace cuts the
    // JSON short. 3e38 and 1e30 still fit a float, so it takes a range check to refuse them.
    for (const Case& c : {Case{"\"upgradeCost\": 40", "\"upgradeCost\": \"cheap\"", "upgradeCost"},
                          Case{"{\"type\": 5, \"value\": 4}", "{\"type\": 9, \"value\": 4}", "maxAttributeList"},
                          Case{"{\"type\": 5, \"value\": 0}", "{\"type\": 4, \"value\": 0}", "twice"},
                          Case{"\"title\": \"Golf\",", "", "title"}, Case{"}\n", "", "JSON"},
                          Case{"\"fpm\": 420", "\"fpm\": 0", "fpm"},
                          Case{"\"level\": 3,", "\"level\": 1,", "rise"},
                          // a number beyond a double stops the parser itself: reported, never an abort
                          Case{"\"fuelConsumption\": 9.5", "\"fuelConsumption\": 1e999", "number overflow"},
                          Case{"\"fuelConsumption\": 9.5", "\"fuelConsumption\": -4.5", "fuelConsumption: -4.5 is outside"},
                          Case{"\"upgradeCostMarkup\": 1.25", "\"upgradeCostMarkup\": 3e38", "upgradeCostMarkup"},
                          Case{"[0.30, 0.56, 0.86]", "[0.30, 7, 0.86]", "colour channel: 7 is outside 0..1"},
                          Case{"[0.2, 0.4]", "[0.2, 1e30]", "chanceBuffer"}}) {
        SCOPED_TRACE(c.expect);
        std::string text = good;
        // The search runs from the end, which matters for short patterns such as the closing
        // brace: the last one ends the document. The assertion below catches a pattern that no
        // longer matches the sheet.
        size_t at = text.rfind(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        std::string file = data.path + "/Broken.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Read opens the file.
        std::ofstream(file) << text;
        std::string error;
        EXPECT_FALSE(content::VehicleSheet::Read(file, &error));
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    std::string error;
    // The untouched sheet must pass, or the refusals above would prove nothing about the edits.
    EXPECT_TRUE(content::VehicleSheet::Read(testing_support::AssetPath("vehicles/Golf.json"), &error)) << error;
}

TEST_F(Golf, EveryWeaponLevelShowsAGunThatFiresFasterAndHitsHarderThanTheOneBefore) {
    // Starting from zero makes level 0 prove a positive rate and damage too; each later level is
    // compared with the one before it.
    float fpm = 0, damage = 0;
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        // Spawn adds a record on every call; without clearing, several records named Golf with
        // different levels would pile up.
        game::Data::Player().vehicleList.clear();
        Spawn(level);
        auto shown = Shown(vehicle, "Weapon");
        // Has to be an ASSERT, because shown[0] is read on the next line.
        ASSERT_EQ(shown, std::vector<std::string>{std::to_string(level)});
        auto* gun = golf->transform()->Find("ModuleList/Weapon/" + shown[0])->gameObject()->GetComponentInChildren<game::Gun>();
        ASSERT_NE(gun, nullptr);
        EXPECT_GT(gun->fpm, fpm);
        EXPECT_GT(gun->damage, damage);
        fpm = gun->fpm;
        damage = gun->damage;
        EXPECT_TRUE(gun->muzzle && gun->bulletTrail && gun->fire);
        // The layer field is a bit mask: the player layer's bit must be clear and bit 0 set.
        EXPECT_EQ(gun->layer & (1 << Vehicle::kPlayerLayer), 0) << "the shots never hit the car";
        EXPECT_NE(gun->layer & 1, 0) << "scenery";
        EXPECT_GE(gun->hitEffectList.size(), 4u);
        for (const auto& e : gun->hitEffectList) EXPECT_TRUE(e.vfx) << e.namePattern;
        Destroy(golf);
        // Destroy takes effect at the end of the frame, so this tick removes the old car before
        // the next one spawns in the same place.
        Tick();
    }
}

TEST_F(Golf, ABrokenSheetIsCarriedByTheTemplateSoThatNoRunStartsOnIt) {
    const std::string good = testing_support::ReadAsset("vehicles/Golf.json");
    ASSERT_FALSE(good.empty());
    std::filesystem::create_directories(data.path + "/assets/vehicles");
    std::string broken = good;
    // 22 is the length of the text being replaced. If the sheet's value changes, find returns npos
    // and replace throws.
    broken.replace(broken.find("\"fuelConsumption\": 9.5"), 22, "\"fuelConsumption\": -1");
    std::ofstream(data.path + "/assets/vehicles/Golf.json") << broken;
    const std::string assets = Application::assetsPath();
    // The sheet is read when the template is built, so the load must come between the two path
    // changes. The old path is restored before the assertions, so that a failing one cannot leave
    // later tests on the broken folder.
    Application::SetAssetsPath(data.path + "/assets");
    Vehicle* templ = Resources::Load<Vehicle>("Vehicles/Golf");
    Application::SetAssetsPath(assets);
    // A broken sheet still yields a template; the fault travels in its sheetError, with file,
    // field and value.
    ASSERT_NE(templ, nullptr);
    EXPECT_NE(templ->sheetError.find(data.path + "/assets/vehicles/Golf.json: fuelConsumption: -1 is outside"),
              std::string::npos)
        << templ->sheetError;
}

} // namespace
} // namespace vehicle_test
