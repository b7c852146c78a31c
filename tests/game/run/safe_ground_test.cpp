// The safe-ground scanner against small hand-built worlds of boxes.

#include "game/run/SafeGroundScaner.h"
#include "tests/support/World.h"

#include "engine/physics/Physics.h"

#include <cmath>
#include <vector>

using namespace engine;
using game::SafeGroundScaner;

namespace {

// The tests ask the scanner from a height of 10 about boxes placed below. Results arrive through
// the listener, so the size of `found` tells how often a search reported.
class SafeGround : public testing_support::World {
protected:
    SafeGroundScaner* scanner = nullptr;
    std::vector<Vector3> found;

    SafeGround() {
        scanner = GameObject::Create("Scanner")->AddComponent<SafeGroundScaner>();
        scanner->onSafePositionFound.AddListener([this](Vector3 p) { found.push_back(p); });
    }

    /// a static box whose top face is at `top`
    GameObject* Block(Vector3 centreOfTop, Vector3 size, int layer = 0) {
        GameObject* g = GameObject::Create("Block");
        g->layer = layer;
        // A box is placed by its centre, so half its height is taken off: a box 1 high with its
        // top at 0 is centred at y = -0.5.
        g->transform()->SetPosition(centreOfTop - Vector3(0, size.y / 2, 0));
        g->AddComponent<BoxCollider>(size);
        return g;
    }
    // Run this after placing boxes and before scanning, so that physics queries see the current
    // transforms.
    void Settle() {
        Tick();
        Physics::SyncTransforms();
    }
};

} // namespace

TEST_F(SafeGround, OneHitIsSafeOnAnyLayerAndMoreHitsNeedLandAmongThem) {
    Block({0, 0, 0}, {6, 1, 6}, 5);
    Settle();
    scanner->landLayer = 1 << 0;
    scanner->resolution = 1;
    EXPECT_TRUE(scanner->IsSafeGround({0, 10, 0})) << "a single hit";
    ASSERT_EQ(scanner->hits.size(), 1u);

    scanner->resolution = 3;
    EXPECT_FALSE(scanner->IsSafeGround({0, 10, 0})) << "nine hits, none on land";
    EXPECT_EQ(scanner->hits.size(), 9u);
    EXPECT_GT(scanner->hits.front().point.z, scanner->hits.back().point.z) << "the far row first";

    // one later box on land is enough for 5..9 hits
    scanner->size = {3, 3};
    // With a size of 3 and a resolution of 3 the probes stand 1 m apart, so this box lies under a
    // single probe, the last of the nine. Its step of 0.05 m is gentle enough to pass the slope
    // test.
    Block({1, 0.05f, -1}, {0.9f, 1, 0.9f}, 0);
    Settle();
    EXPECT_TRUE(scanner->IsSafeGround({0, 10, 0}));
    EXPECT_FALSE(scanner->IsSafeGround({0, 10, 40})) << "nothing below";
    EXPECT_TRUE(scanner->hits.empty());
}

TEST_F(SafeGround, AStepBetweenTheProbesIsTooSteepAboveTheSlopeLimit) {
    // two ground slabs side by side, the right one higher; one probe row over each
    struct Case {
        float step;
        bool safe;
    } cases[] = {{0.3f, false}, {0.1f, true}, {0, true}};
    for (const Case& c : cases) {
        GameObject* left = Block({-0.5f, 0, 0}, {0.9f, 1, 4});
        GameObject* right = Block({0.5f, c.step, 0}, {0.9f, 1, 4});
        Settle();
        // Two probes across a width of 2 fall at x = -0.5 and 0.5, the middle of each slab and
        // clear of the 0.1 m gap between them.
        scanner->size = {2, 1};
        scanner->resolution = 2;
        EXPECT_EQ(scanner->IsSafeGround({0, 10, 0}), c.safe) << "step " << c.step;
        EXPECT_EQ(scanner->hits.size(), 4u);
        // the probes of a row meet the slabs a metre apart: 0.3 m up reads as 0.3 / 1.044 = 0.29
        EXPECT_NEAR(Vector3::Distance(scanner->hits[0].point, scanner->hits[1].point), std::hypot(1.0f, c.step), 1e-3f);
        // Removed at once, so that the next case's slabs do not overlap these.
        DestroyImmediate(left);
        DestroyImmediate(right);
    }
}

TEST_F(SafeGround, SearchesStepSidewaysAndComeBackOneMetreFartherWhenTheyLeaveTheBand) {
    scanner->resolution = 1;
    scanner->xLimit = 10;
    // a small patch straight ahead, 2 m farther than the start: the sweeps must wrap twice
    Block({0, 1, 2}, {0.8f, 1, 0.8f});
    Settle();
    scanner->StartScan({0, 10, 0});
    // There is no ground under the start and the search goes on over later ticks, so StartScan
    // itself reports nothing.
    EXPECT_TRUE(found.empty());
    ASSERT_TRUE(TickUntil([&] { return !found.empty(); }, 60));
    EXPECT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].x, 0, 1e-4f);
    EXPECT_NEAR(found[0].y, 1, 1e-3f) << "the top of the ground found";
    EXPECT_NEAR(found[0].z, 2, 1e-4f);
    Tick(30);
    EXPECT_EQ(found.size(), 1u) << "the first result ends every search";
}

TEST_F(SafeGround, APressWhileSearchingStartsASecondSearchAndTheFirstResultEndsBoth) {
    scanner->resolution = 1;
    Block({7, 0, 0}, {0.8f, 1, 0.8f});
    // Five metres farther ahead, so it is not reached before the first block; a search that lived
    // on could report it as a second result.
    Block({-9, 0, 5}, {0.8f, 1, 0.8f});
    Settle();
    scanner->StartScan({0, 10, 0});
    Tick(2);
    scanner->StartScan({0, 10, 0});
    ASSERT_TRUE(TickUntil([&] { return !found.empty(); }, 60));
    EXPECT_NEAR(found[0].x, 7, 1e-4f) << "the stride of 1 m reaches x = 7 first";
    Tick(120);
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(SafeGround, SafeGroundAtTheStartIsReportedOnce) {
    Block({0, 0, 0}, {10, 1, 10});
    Settle();
    scanner->StartScan({0, 10, 0});
    EXPECT_EQ(found.size(), 1u) << "found at once, by the first search";
    Tick(5);
    EXPECT_EQ(found.size(), 1u);
}
