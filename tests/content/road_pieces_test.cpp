// The shipped road pieces: a walkable seed graph, flat joins, and a band the kerbs hold.

#include "content/Content.h"
#include "content/road/Road.h"

#include "game/enemies/Explode.h"
#include "game/enemies/Hazards.h"
#include "game/vehicle/Vehicle.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/run/RoadModule.h"
#include "game/run/StageCheck.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace engine;

TEST(RoadPieces, EveryPieceReachableFromTheStartHasFollowersAndAllAreReached) {
    Runtime rt;
    content::RegisterAll();
    std::set<std::string> seen{"Road/Start"};
    std::vector<std::string> open{"Road/Start"};
    while (!open.empty()) {
        std::string path = open.back();
        open.pop_back();
        auto* m = Resources::Load<game::RoadModule>(path);
        ASSERT_NE(m, nullptr) << path;
        EXPECT_GT(m->length, 0) << path;
        EXPECT_FALSE(m->nextRoadModuleSeed.empty()) << path;
        for (auto& s : m->nextRoadModuleSeed) {
            ASSERT_NE(s.Get<game::RoadModule>(), nullptr) << path << " -> " << s.path;
            if (seen.insert(s.path).second) open.push_back(s.path);
        }
    }
    EXPECT_GE(seen.size(), 10u) << "start and at least nine ordinary pieces";
    EXPECT_EQ(Resources::Load<game::RoadModule>("Road/Start")->length, 30);
    EXPECT_NE(Resources::Load<game::RoadModule>("Road/End"), nullptr);

    // the shipped stages pass the check with their seed graph walked
    game::GameProfiles::LoadAll(game::GameProfiles::DefaultFolder());
    for (const game::GameProfile* p : game::GameProfiles::All()) {
        game::StageCheckReport report;
        game::StageCheck::RoadGraph(*p, {}, report);
        EXPECT_TRUE(report.ok()) << p->name << ": " << (report.ok() ? "" : report.failures[0].ToString());
        EXPECT_TRUE(report.notes.empty()) << p->name;
    }
}

TEST(RoadPieces, JoinsAreFlatAndTheKerbsHoldTheBand) {
    Runtime rt;
    content::RegisterAll();
    for (const char* path : {"Road/Start", "Road/Straight", "Road/Bumps", "Road/Ramp", "Road/Bridge", "Road/Broken",
                             "Road/Rocks", "Road/Houses", "Road/Forest", "Road/Fields", "Road/End"}) {
        SCOPED_TRACE(path);
        GameObject* piece = Instantiate(Resources::LoadObject(path), Vector3{0, 0, 0}, Quaternion::identity());
        const float half = static_cast<float>(piece->GetComponent<game::RoadModule>()->length / 2);
        rt.Frame(1.0f / 60);
        Physics::SyncTransforms();
        RaycastHit hit;
        // both ends meet the next piece at road height across the asphalt; the end piece is closed ahead
        const bool closed = std::string(path) == "Road/End";
        for (float z : {-half + 0.5f, closed ? -half + 0.5f : half - 0.5f})
            for (float x : {-4.0f, 0.0f, 4.0f}) {
                ASSERT_TRUE(Physics::Raycast({x, 10, z}, Vector3::down(), hit, 30)) << x << ", " << z;
                EXPECT_NEAR(hit.point.y, 0, 0.06f) << x << ", " << z;
                EXPECT_EQ(hit.collider->gameObject()->layer, 0);
            }
        // a vehicle sliding sideways at wheel height meets a wall before the band's edge
        for (float side : {-1.0f, 1.0f}) {
            bool held = Physics::Raycast({0, 0.5f, -half + 1}, Vector3{side, 0, 0}, hit, 19.5f);
            EXPECT_TRUE(held) << "side " << side;
        }
        Destroy(piece);
        rt.Frame(1.0f / 60);
    }
}

} // namespace

namespace {

TEST(RoadPieces, BelowTheNarrowBridgeATriggerTakesTheVehicle) {
    Runtime rt;
    content::RegisterAll();
    Instantiate(Resources::LoadObject("Road/Bridge"), Vector3{0, 0, 0}, Quaternion::identity());
    rt.Frame(1.0f / 60);
    Physics::SyncTransforms();
    // off the deck, beside it, a falling vehicle meets the "Dead" trigger before it reaches the water
    for (float x : {-8.0f, 8.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 5, 0}, Vector3::down(), hit, 30, ~0, QueryTriggerInteraction::Collide)) << x;
        EXPECT_EQ(hit.collider->gameObject()->tag, "Dead") << x;
        EXPECT_TRUE(hit.collider->isTrigger());
        EXPECT_GT(hit.point.y, -9);
    }
    // the deck itself is solid road
    RaycastHit deck;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), deck, 30));
    EXPECT_NEAR(deck.point.y, 0, 0.01f);
}

/// pieces laid as a run on a road of `level` lays them
struct RunOnLevel {
    game::GameProfile profile;
    explicit RunOnLevel(int level) {
        profile.roadLevel = level;
        game::GameController::gameProfile = &profile;
        game::SceneLoader::currentScene = "Game";
    }
    ~RunOnLevel() {
        game::GameController::gameProfile = nullptr;
        game::SceneLoader::currentScene.clear();
    }
};

// Mines lie on some of the broken road's slots from the second map on; the first map's
// roads carry no hazard at all.
TEST(RoadHazards, MinesOnlyFromTheSecondMapAndNotOnEverySlot) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        Runtime rt;
        content::RegisterAll();
        RunOnLevel run(level);
        Random::InitState(5);
        constexpr int kPieces = 12;
        for (int i = 0; i < kPieces; ++i)
            for (const char* path : {"Road/Broken", "Road/Forest", "Road/Straight"})
                Instantiate(Resources::LoadObject(path), Vector3{0, 0, i * 40.0f}, Quaternion::identity());
        rt.Frame(1.0f / 60);
        const size_t mines = FindObjectsOfType<game::ZombieLandmine>().size();
        if (level == 1) {
            EXPECT_EQ(mines, 0u);
            EXPECT_TRUE(FindObjectsOfType<game::Tree>().empty());
            EXPECT_TRUE(FindObjectsOfType<game::CollisionDeploy>().empty());
        } else {
            EXPECT_GT(mines, 0u);
            EXPECT_LT(mines, 3u * kPieces) << "three slots to a broken piece and a straight, not all filled";
        }
    }
}

// A sapling at the wood's edge stands in the wind of its own weight, and a car driven
// into it at town speed tears it loose; it is gone a few seconds later.
TEST(RoadHazards, ACarKnocksASaplingFlatAndItGoes) {
    Runtime rt;
    content::RegisterAll();
    RunOnLevel run(2);
    Instantiate(Resources::LoadObject("Road/Forest"), Vector3{0, 0, 0}, Quaternion::identity());
    for (int i = 0; i < 60; ++i) rt.Frame(1.0f / 60);
    auto joints = FindObjectsOfType<FixedJoint>();
    ASSERT_FALSE(joints.empty());
    for (FixedJoint* j : joints) EXPECT_FALSE(j->broken) << "standing on its own";
    Ref<GameObject> sapling = joints.front()->gameObject();
    const Vector3 at = sapling->transform()->position();
    GameObject* car = GameObject::Create("Car");
    car->layer = game::Vehicle::kPlayerLayer;
    car->transform()->SetPosition(at + Vector3{0, 0.8f, -4});
    car->AddComponent<BoxCollider>(Vector3{1.8f, 1.2f, 4});
    auto* body = car->AddComponent<Rigidbody>(RigidbodyDef{.mass = 1200});
    body->SetVelocity({0, 0, 9});
    for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60);
    ASSERT_TRUE(sapling);
    EXPECT_EQ(sapling->GetComponent<FixedJoint>(), nullptr) << "torn from the ground";
    for (int i = 0; i < 60 * 3 + 10; ++i) rt.Frame(1.0f / 60);
    EXPECT_FALSE(sapling) << "gone 3 s after it broke loose";
}

// A fuel barrel on the roadside goes up when the vehicle knocks it, once.
TEST(RoadHazards, AKnockedFuelBarrelBlowsUpOnce) {
    Runtime rt;
    content::RegisterAll();
    RunOnLevel run(2);
    GameObject* piece = GameObject::Create("Piece");
    GameObject* ground = GameObject::Create("Ground", piece->transform());
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vector3{40, 1, 40});
    // draw until the slot holds the barrel
    GameObject* barrel = nullptr;
    for (int seed = 1; seed < 40 && !barrel; ++seed) {
        Random::InitState(static_cast<uint32_t>(seed));
        GameObject* slot = Instantiate(Resources::LoadObject("Road/Straight"), Vector3{0, 0, seed * 100.0f},
                                       Quaternion::identity());
        rt.Frame(1.0f / 60);
        if (Transform* b = slot->transform()->Find("Supplies/FuelBarrel"); b && b->gameObject()->activeInHierarchy())
            barrel = b->gameObject();
    }
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(barrel->GetComponent<game::CollisionDeploy>(), nullptr);
    const Vector3 at = barrel->transform()->position();
    GameObject* car = GameObject::Create("Car");
    car->layer = game::Vehicle::kPlayerLayer;
    car->transform()->SetPosition(at + Vector3{0, 0.8f, -4});
    car->AddComponent<BoxCollider>(Vector3{1.8f, 1.2f, 4});
    car->AddComponent<Rigidbody>(RigidbodyDef{.mass = 1200})->SetVelocity({0, 0, 8});
    auto blasts = [] {
        int n = 0;
        for (game::Explode* e : FindObjectsOfType<game::Explode>()) n += e != nullptr;
        return n;
    };
    for (int i = 0; i < 40; ++i) rt.Frame(1.0f / 60);
    EXPECT_EQ(blasts(), 1);
    EXPECT_EQ(barrel->GetComponent<game::CollisionDeploy>(), nullptr) << "spent";
}

} // namespace
