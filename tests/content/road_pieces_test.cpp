// The shipped road pieces: a walkable seed graph, flat joins, and a band the kerbs hold.

#include "content/Content.h"
#include "content/road/Road.h"

#include "game/run/GameProfiles.h"
#include "game/run/RoadModule.h"
#include "game/run/StageCheck.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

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

} // namespace
