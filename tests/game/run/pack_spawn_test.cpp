// The pack spawners: one pack of a kind per pack distance driven, laid on what the
// ground probe finds at the sight distance ahead, and the passive skill's extra packs.

#include "RunFixture.h"

#include "game/vehicle/GolfSkill.h"
#include "game/vehicle/Supplement.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

using game::Supplement;

// The four kinds differ in their type alone, which is how the tests tell them apart once they lie
// on the ground.
GameObject* TestPack(Supplement::Type type) {
    GameObject* g = GameObject::Create("Pack");
    g->tag = "Supplement";
    g->AddComponent<SphereCollider>(1.0f)->SetIsTrigger(true);
    g->AddComponent<Supplement>()->type = type;
    return g;
}

GameObject* TestGolf() {
    GameObject* car = BuildTestCar();
    car->name = "TestGolf";
    // The buffer of 0.25 shortens the pack distance from 200 to 200 / 1.25 = 160 m, the figure the
    // last test relies on.
    GameObject::Create("Skill", car->transform())->AddComponent<game::GolfSkill>()->chanceBuffer = 0.25f;
    return car;
}

// Tests call HandRun first, then move the car with At or Drive, and read the counters from gc or
// the packs from the scene.
class PackSpawn : public RunWorld {
protected:
    // Null until HandRun has run; At and Placed use it without a check.
    GameController* gc = nullptr;

    PackSpawn() {
        Resources::Register("Road/TestStart", [] { return BuildPiece("Start", 30, false, {"Road/TestStart"}); });
        Resources::Register("Packs/TestRepair", [] { return TestPack(Supplement::Type::Repair); });
        Resources::Register("Packs/TestFuel", [] { return TestPack(Supplement::Type::Fuel); });
        Resources::Register("Packs/TestAmmo", [] { return TestPack(Supplement::Type::Ammo); });
        Resources::Register("Packs/TestLoot", [] { return TestPack(Supplement::Type::Loot); });
        Resources::Register("Vehicles/TestGolf", TestGolf);
        game::PlayerData::VehicleData golf;
        // The same name is the last part of the resource path registered above, and the last test
        // selects the vehicle by it.
        golf.name = "TestGolf";
        game::Data::Player().vehicleList.push_back(golf);
    }

    /// A run held still after its first run: the test moves the vehicle and calls the
    /// spawners itself. Ground lies under the whole stretch the test drives.
    GameController* HandRun(GameProfile p, float groundUpTo = 3000) {
        // Well beyond the 1000 m that the longest test drives. The profile is a copy, so the
        // caller can use its own again.
        p.length = 5000;
        gc = Run(p);
        gc->repairPack = {"Packs/TestRepair"};
        gc->fuelPack = {"Packs/TestFuel"};
        gc->ammoPack = {"Packs/TestAmmo"};
        gc->lootPack = {"Packs/TestLoot"};
        Tick();
        EXPECT_TRUE(gc->startError().empty()) << gc->startError();
        // From here on the packs come from At's calls, so the counts depend on the positions a
        // test chooses and not on frame timing.
        gc->SetEnabled(false);
        gc->CancelInvoke();
        GameController::visibility = 100;
        GameObject* ground = GameObject::Create("Ground");
        // The box is 1 high and centred at -0.5, so its top is at y = 0. Along z it reaches from
        // -400 to groundUpTo: for 250 the centre is -75 and the length 650.
        ground->transform()->SetPosition({0, -0.5f, groundUpTo / 2 - 200});
        ground->AddComponent<BoxCollider>(Vector3(40, 1, groundUpTo + 400));
        return gc;
    }
    /// the vehicle's root at `z`, then one physics step's spawning
    void At(float z) {
        GameController::playerVehicle->transform()->SetPosition({0, 0.9f, z});
        gc->SpawnPacks();
    }
    /// drives from the start to `to`, a spawning step every metre
    void Drive(float to) {
        // The end is included, and whole metres are exact in a float, so Drive(600) does reach the
        // pack due at 600.
        for (float z = 0; z <= to; z += 1) At(z);
    }
    std::vector<Supplement*> Packs() { return FindObjectsOfType<Supplement>(); }
    // Sums what was really laid. The per-kind totals also count packs whose probe found nothing.
    int Placed() const {
        int n = 0;
        for (int k : gc->packsPlaced) n += k;
        return n;
    }
};

TEST_F(PackSpawn, APackIsDueAtEachPackDistanceAndLiesTheSightDistanceAhead) {
    GameProfile p = Profile();
    p.repairPackDistance = 200;
    // Distances far beyond the drive keep the other three kinds out of the scene.
    p.fuelPackDistance = p.ammoPackDistance = p.lootPackDistance = 100000;
    HandRun(p);
    struct Step {
        float z;
        // The steps cover a start behind zero, a point just short of a pack, and the same place
        // twice, which must not lay a second pack. The packs due at 200, 400 and 600 lie 100
        // further on, at 300, 500 and 700.
        int due;
    } steps[] = {{-150, 0}, {0, 0}, {199.9f, 0}, {200, 1}, {200, 1}, {399.9f, 1}, {400, 2}, {600, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.z);
        At(s.z);
        EXPECT_EQ(gc->repirPackTotal, s.due);
    }
    auto packs = Packs();
    ASSERT_EQ(packs.size(), 3u);
    for (Supplement* pack : packs) {
        Vector3 at = pack->transform()->position();
        EXPECT_GE(at.x, -8);
        EXPECT_LE(at.x, 8);
        EXPECT_NEAR(at.y, 0, 1e-4f) << "on the ground's top";
        EXPECT_TRUE(at.z == 300 || at.z == 500 || at.z == 700) << at.z;
        EXPECT_EQ(pack->type, Supplement::Type::Repair);
    }
}

TEST_F(PackSpawn, EveryKindHasItsOwnCounterAndLootAlsoCountsForTheBadge) {
    GameProfile p = Profile();
    p.repairPackDistance = 300;
    p.fuelPackDistance = 200;
    p.ammoPackDistance = 150;
    p.lootPackDistance = 100;
    HandRun(p);
    Drive(600);
    EXPECT_EQ(gc->repirPackTotal, 2);
    EXPECT_EQ(gc->fuelPackTotal, 3);
    EXPECT_EQ(gc->ammoPackTotal, 4);
    EXPECT_EQ(gc->lootPackTotal, 6);
    EXPECT_EQ(GameController::lootTotal, 6);
    // The array's order is repair, fuel, ammo, loot; for example 600 / 150 gives the 4 for ammo.
    EXPECT_EQ(gc->packsPlaced, (std::array<int, 4>{2, 3, 4, 6}));
    int loot = 0;
    for (Supplement* s : Packs()) loot += s->type == Supplement::Type::Loot;
    EXPECT_EQ(loot, 6);
}

TEST_F(PackSpawn, AMissedProbeLosesItsPackForGood) {
    GameProfile p = Profile();
    p.lootPackDistance = 100;
    p.repairPackDistance = p.fuelPackDistance = p.ammoPackDistance = 100000;
    HandRun(p, 250); // ground up to z = 250: packs due at 100 and 200 lie at 200 and 300
    At(100);
    At(200);
    EXPECT_EQ(gc->lootPackTotal, 2);
    EXPECT_EQ(gc->packsPlaced[3], 1);
    At(200);
    EXPECT_EQ(gc->packsPlaced[3], 1) << "the lost pack is not tried again";
    EXPECT_EQ(GameController::lootTotal, 2) << "a lost loot pack still counts for the badge";
}

TEST_F(PackSpawn, PacksLieOnRoofsButNeverOnZombies) {
    GameProfile p = Profile();
    p.lootPackDistance = 100;
    p.repairPackDistance = p.fuelPackDistance = p.ammoPackDistance = 100000;
    HandRun(p);
    GameObject* roof = GameObject::Create("Roof");
    roof->transform()->SetPosition({0, 4, 200});
    roof->AddComponent<BoxCollider>(Vector3(20, 1, 4)); // top at y = 4.5
    GameObject* zombie = GameObject::Create("Zombie");
    // The layer is what sets this box apart from the roof. It stands on the ground and is 2 high,
    // so a probe that stopped at it would lay the pack at y = 2 instead of 0.
    zombie->layer = 8;
    zombie->transform()->SetPosition({0, 1, 300});
    zombie->AddComponent<BoxCollider>(Vector3(20, 2, 4));
    At(100);
    At(200);
    auto packs = Packs();
    ASSERT_EQ(packs.size(), 2u);
    for (Supplement* s : packs) {
        Vector3 at = s->transform()->position();
        EXPECT_NEAR(at.y, at.z == 200 ? 4.5f : 0, 1e-4f) << at.z;
    }
}

TEST_F(PackSpawn, TheGolfsSkillLaysMorePacksAndARunWithoutItStartsFromNone) {
    GameProfile p = Profile();
    auto drive = [&](const char* vehicle, float leftOver) {
        game::Data::Player().vehicle = vehicle;
        // If the 0.5 survived into the plain run, packs would come every 200 / 1.5 = 133 m, 7 of
        // each kind and 28 in all, instead of the 20 expected below.
        GameController::supplementDeployBuffer = leftOver; // as a previous run may leave it
        HandRun(p);
        Tick(); // the skill's first run
        Drive(1000);
        int placed = Placed();
        // The count is taken before this clean-up. The packs, car and controller of one run must
        // be gone before the next begins, and the tick lets the destruction take effect.
        for (Supplement* s : Packs()) Destroy(s->gameObject());
        Destroy(GameController::playerVehicle->gameObject());
        Destroy(gc->gameObject());
        Tick();
        return placed;
    };
    const int plain = drive("TestCar", 0.5f);
    const int golf = drive("TestGolf", 0);
    EXPECT_EQ(plain, 4 * 5) << "1000 m at one pack of each kind per 200 m";
    EXPECT_EQ(golf, 4 * 6) << "every 160 m";
}

} // namespace
} // namespace run_test
