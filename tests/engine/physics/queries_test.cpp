// Ray casts, sweeps and overlaps against a small hand-built world.

#include "tests/engine/physics/PhysicsFixture.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using physics_test::PhysicsWorldTest;

namespace {

/// Along +z from (0, 1, 0): a trigger at z = 3, a box "A" at z = 5 (layer 0), a box "B" at
/// z = 10 (layer 8), all 1 m cubes; the ground slab lies below y = 0.
class QueryTest : public PhysicsWorldTest {
protected:
    GameObject *ground, *trigger, *a, *b;
    void SetUp() override {
        ground = Ground();
        trigger = Trigger("Zone", {0, 1, 3}, {1, 1, 1});
        a = StaticBox("A", {0, 1, 5}, {1, 1, 1});
        b = StaticBox("B", {0, 1, 10}, {1, 1, 1}, 8);
    }
};

struct RayCase {
    const char* name;
    int mask;
    QueryTriggerInteraction triggers;
    float maxDistance;
    const char* expected; // nullptr: a miss
    float distance;
};

TEST_F(QueryTest, RaycastHonoursMaskTriggersAndDistance) {
    const RayCase cases[] = {
        {"nearest solid", ~0, QueryTriggerInteraction::UseGlobal, Physics::kInfinity, "A", 4.5f},
        {"trigger asked for", ~0, QueryTriggerInteraction::Collide, Physics::kInfinity, "Zone", 2.5f},
        {"mask of layer 8", LayerMask::Of(8), QueryTriggerInteraction::UseGlobal, Physics::kInfinity, "B", 9.5f},
        {"mask of nothing", 0, QueryTriggerInteraction::Collide, Physics::kInfinity, nullptr, 0},
        {"short of A", ~0, QueryTriggerInteraction::UseGlobal, 4.4f, nullptr, 0},
        {"just reaching A", ~0, QueryTriggerInteraction::UseGlobal, 4.6f, "A", 4.5f},
        {"mask skips A for B", ~LayerMask::Of(0), QueryTriggerInteraction::Ignore, 20, "B", 9.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(got, c.expected != nullptr);
        EXPECT_EQ(got, Physics::Raycast({0, 1, 0}, {0, 0, 1}, c.maxDistance, c.mask, c.triggers));
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
        EXPECT_EQ(hit.transform, hit.collider->transform());
        EXPECT_EQ(hit.rigidbody, nullptr);
    }
}

TEST_F(QueryTest, RaysStayExactOnLongAndTurnedShapes) {
    // a road slab kilometres long, hit far from its centre, and a turned box
    StaticBox("Road", {0, -10.5f, 0}, {400, 1, 4000});
    GameObject* turned = StaticBox("Turned", {50, 1, 0}, {2, 2, 2});
    turned->transform()->SetRotation(Quaternion::Euler(0, 0, 45));
    GameObject* ball = StaticBox("Ball", {60, 1, 0}, {1, 1, 1});
    DestroyImmediate(ball->GetComponent<BoxCollider>());
    ball->AddComponent<SphereCollider>(1.5f);
    RaycastHit before;
    ASSERT_TRUE(Physics::Raycast({50, 10, 0}, {0, -1, 0}, before));
    EXPECT_NEAR(before.distance, 8, 1e-3f) << "until synced, queries see the box as it was enabled";
    Physics::SyncTransforms();
    struct Case {
        const char* name;
        Vector3 from, dir;
        const char* expected;
        float distance;
        Vector3 normal;
    };
    const float s2 = std::sqrt(2.0f);
    const Case cases[] = {
        {"road at z = 1900", {150, 0, 1900}, {0, -1, 0}, "Road", 10, {0, 1, 0}},
        {"road from outside along its length", {0, -10.2f, -2100}, {0, 0, 1}, "Road", 100, {0, 0, -1}},
        {"turned box corner-up", {50, 10, 0}, {0, -1, 0}, "Turned", 9 - s2, {-0.7071f, 0.7071f, 0}},
        {"sphere", {60, 1, -10}, {0, 0, 1}, "Ball", 8.5f, {0, 0, -1}},
        {"from inside the sphere", {60, 1, 0}, {0, 0, 1}, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = Physics::Raycast(c.from, c.dir, hit, 300, ~LayerMask::Of(8));
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        if (c.normal.x < 0) {
            // either upper face of the turned box may be reported at its ridge
            EXPECT_NEAR(hit.normal.y, 0.7071f, 1e-3f);
        } else {
            EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
            EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
            EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
        }
    }
}

TEST_F(QueryTest, GlobalTriggerSettingAndMisses) {
    Physics::queriesHitTriggers = true;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), trigger);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit)) << "nothing to the side";
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 0}, hit)) << "no direction";
    EXPECT_FALSE(Physics::Raycast({0, 1, NAN}, {0, 0, 1}, hit));
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    auto hits = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, Physics::kInfinity, ~0, QueryTriggerInteraction::Collide);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject(), trigger);
    EXPECT_EQ(hits[1].collider->gameObject(), a);
    EXPECT_EQ(hits[2].collider->gameObject(), b);
    EXPECT_NEAR(hits[2].distance, 9.5f, 1e-3f);
    EXPECT_EQ(Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 6).size(), 1u);
}

TEST_F(QueryTest, BoxCastsFindTheFaceTheBoxReaches) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::BoxCast({0, 1, 0}, {0.25f, 0.25f, 0.25f}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), a);
    EXPECT_NEAR(hit.distance, 4.25f, 0.02f);
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);

    // turned by 45 degrees, the box reaches sqrt(2) * 0.5 ahead of its centre
    ASSERT_TRUE(Physics::BoxCast({0, 1, 0}, {0.5f, 0.25f, 0.5f}, {0, 0, 1}, hit, Quaternion::Euler(0, 45, 0)));
    EXPECT_NEAR(hit.distance, 4.5f - 0.7071f, 0.03f);

    // a box dropped onto the ground, as the safe-ground scan does
    ASSERT_TRUE(Physics::BoxCast({20, 10, 20}, {1, 0.5f, 1}, {0, -1, 0}, hit, Quaternion::identity(), 100));
    EXPECT_EQ(hit.collider->gameObject(), ground);
    EXPECT_NEAR(hit.distance, 9.5f, 0.03f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    EXPECT_FALSE(Physics::BoxCast({20, 10, 20}, {1, 0.5f, 1}, {0, -1, 0}, hit, Quaternion::identity(), 9));
    EXPECT_FALSE(Physics::BoxCast({20, 10, 20}, {1, 0.5f, 1}, {0, -1, 0}, hit, Quaternion::identity(), 100,
                                  LayerMask::Of(8)));

    auto all = Physics::BoxCastAll({0, 1, 0}, {0.25f, 0.25f, 0.25f}, {0, 0, 1}, Quaternion::identity(), 20, ~0,
                                   QueryTriggerInteraction::Collide);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject(), trigger);
    EXPECT_EQ(all[1].collider->gameObject(), a);
    EXPECT_EQ(all[2].collider->gameObject(), b);

    // the same into a kept list, which is cleared first and keeps its storage
    std::vector<RaycastHit> kept(5);
    EXPECT_EQ(Physics::BoxCastNonAlloc({0, 1, 0}, {0.25f, 0.25f, 0.25f}, {0, 0, 1}, kept, Quaternion::identity(), 20,
                                       ~0, QueryTriggerInteraction::Collide),
              3);
    ASSERT_EQ(kept.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(kept[i].collider, all[i].collider) << i;
    const RaycastHit* storage = kept.data();
    EXPECT_EQ(Physics::BoxCastNonAlloc({0, 1, 0}, {0.25f, 0.25f, 0.25f}, {0, 0, -1}, kept), 0);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(Physics::BoxCastNonAlloc({0, 1, 0}, {0.25f, 0.25f, 0.25f}, {0, 0, 1}, kept, Quaternion::identity(), 20), 2);
    EXPECT_EQ(kept.data(), storage);
}

TEST_F(QueryTest, BoxCastAllReportsEachColliderOnceAndSkipsStartOverlaps) {
    // a sweep from inside A does not report A
    auto fromInside = Physics::BoxCastAll({0, 1, 5}, {0.2f, 0.2f, 0.2f}, {0, 0, 1}, Quaternion::identity(), 20);
    ASSERT_EQ(fromInside.size(), 1u);
    EXPECT_EQ(fromInside[0].collider->gameObject(), b);
    // a wide box over a compound body touching two of its colliders lists both, once each
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition({30, 1, 0});
    body->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    for (float x : {-1.0f, 1.0f}) {
        GameObject* part = GameObject::Create("Part", body->transform());
        part->transform()->SetLocalPosition({x, 0, 0});
        part->AddComponent<BoxCollider>();
    }
    auto hits = Physics::BoxCastAll({30, 1, -5}, {2, 0.25f, 0.25f}, {0, 0, 1}, Quaternion::identity(), 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NE(hits[0].collider, hits[1].collider);
    EXPECT_EQ(hits[0].rigidbody, body->GetComponent<Rigidbody>());
    EXPECT_EQ(hits[0].transform, body->transform());
}

// Candidates whose boxes the sweep enters only beyond the nearest hit so far are passed
// over; whatever order they come in, the nearest is found, and each one in the list,
// down to one the swept box only grazes.
TEST_F(QueryTest, SweepsFindTheNearestOfManyCandidatesInAnyOrder) {
    int posts = 0;
    for (int i = 0; i < 30; ++i, ++posts) StaticBox("Post", {40, 1, 8 + static_cast<float>((i * 17) % 30)}, {1, 1, 0.5f});
    // a plank across the way, turned so that its box begins before the nearest post does
    // but its own surface lies beyond
    GameObject* plank = StaticBox("Plank", {41.5f, 1, 9}, {0.1f, 1, 4});
    plank->transform()->SetRotation(Quaternion::Euler(0, 60, 0));
    Tick();
    RaycastHit hit;
    ASSERT_TRUE(Physics::BoxCast({40, 1, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 1}, hit, Quaternion::identity(), 60));
    EXPECT_EQ(hit.collider->gameObject()->name, "Post");
    EXPECT_NEAR(hit.point.z, 7.75f, 0.05f);
    EXPECT_EQ(Physics::BoxCastAll({40, 1, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 1}, Quaternion::identity(), 60).size(),
              static_cast<size_t>(posts + 1));

    // a post the swept box clips by 5 cm at its edge, nearer than the rest
    StaticBox("Graze", {40.65f, 1, 5}, {1, 1, 0.5f});
    Tick();
    ASSERT_TRUE(Physics::BoxCast({40, 1, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 1}, hit, Quaternion::identity(), 60));
    EXPECT_EQ(hit.collider->gameObject()->name, "Graze");
}

// Of colliders a sweep reaches at the same distance, the nearest-hit sweep answers the one
// the full list puts first (the order found), whichever order it sweeps them in: twins in
// one place, and a solid box and a bone (a layer that touches nothing) sharing a place.
TEST_F(QueryTest, ASweepTellsEquallyNearCollidersApartAsTheFullListDoes) {
    for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(13, layer);
    StaticBox("Twin", {20, 1, 6}, {1, 1, 1});
    StaticBox("Twin", {20, 1, 6}, {1, 1, 1});
    StaticBox("Far", {20, 1, 9}, {1, 1, 1});
    Trigger("Bone", {30, 1, 6}, {1, 1, 1}, 13)->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    StaticBox("Solid", {30, 1, 6}, {1, 1, 1});
    Tick();
    for (float x : {20.0f, 30.0f}) {
        SCOPED_TRACE(x);
        RaycastHit hit;
        ASSERT_TRUE(Physics::BoxCast({x, 1, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 1}, hit, Quaternion::identity(), 20, ~0,
                                     QueryTriggerInteraction::Collide));
        auto all = Physics::BoxCastAll({x, 1, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 1}, Quaternion::identity(), 20, ~0,
                                       QueryTriggerInteraction::Collide);
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(all[0].distance, all[1].distance);
        EXPECT_EQ(hit.collider, all[0].collider);
        EXPECT_EQ(hit.distance, all[0].distance);
    }
}

TEST_F(QueryTest, SphereCastStopsAtRadius) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), a);
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, hit, 3.9f));
    EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, 0, {0, 0, 1}, hit));
}

TEST_F(QueryTest, OverlapsFindTouchingCollidersOnly) {
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject()->name);
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 5}, 0.3f)), V{"A"});
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 4}, 0.4f)), V{}) << "A's face is 0.5 m away";
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 4}, 0.6f)), V{"A"});
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 3}, 0.4f)), V{}) << "triggers are left out by default";
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 3}, 0.4f, ~0, QueryTriggerInteraction::Collide)), V{"Zone"});
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0.2f, 5}, 1)), (V{"A", "Ground"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0.2f, 5}, 1, LayerMask::Of(8))), V{});
    EXPECT_EQ(names(Physics::OverlapBox({0, 1, 7.5f}, {0.2f, 0.2f, 2.6f})), (V{"A", "B"}));
    EXPECT_EQ(names(Physics::OverlapBox({0, 1, 7.5f}, {0.2f, 0.2f, 1.9f})), V{});

    std::vector<Collider*> reused;
    reused.reserve(8);
    auto* before = reused.data();
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0.2f, 5}, 1, reused), 2);
    EXPECT_EQ(reused.data(), before);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({50, 50, 50}, 1, reused), 0);
    EXPECT_TRUE(reused.empty());
}

// The trigger-only overlap answers what the full one answers with its solid colliders left
// out, in the same order: triggers static, on a moving body and on a layer that touches nothing.
TEST_F(QueryTest, TriggerOnlyOverlapIsTheFullOneWithoutSolids) {
    for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(13, layer);
    GameObject* bone = Trigger("Bone", {0.5f, 1, 4}, {0.4f, 0.4f, 0.4f}, 13);
    bone->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    GameObject* pack = DynamicSphere("Pack", {-0.5f, 1, 4}, 0.3f, RigidbodyDef{.useGravity = false});
    pack->GetComponent<SphereCollider>()->SetIsTrigger(true);
    Trigger("Far", {0, 1, 30}, {1, 1, 1});
    Tick();

    struct Case {
        const char* name;
        int mask;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"every layer", ~0, {"Zone", "Bone", "Pack"}},
        {"layer 13", LayerMask::Of(13), {"Bone"}},
        {"layer 8 holds only a solid", LayerMask::Of(8), {}},
    };
    std::vector<Collider*> all, triggers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics::OverlapSphereNonAlloc({0, 1, 5}, 6, all, c.mask, QueryTriggerInteraction::Collide);
        Physics::OverlapSphereTriggersNonAlloc({0, 1, 5}, 6, triggers, c.mask);
        std::vector<Collider*> expected;
        for (Collider* col : all)
            if (col->isTrigger()) expected.push_back(col);
        EXPECT_EQ(triggers, expected);
        std::vector<std::string> names;
        for (Collider* col : triggers) names.push_back(col->gameObject()->name);
        std::sort(names.begin(), names.end());
        std::vector<std::string> sorted = c.expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(names, sorted);
    }
    EXPECT_EQ(Physics::OverlapSphereTriggersNonAlloc({0, 1, 5}, 0, triggers), 0);
}

// An overlap on layers that hold few objects tests those few instead of walking the
// broadphase: it answers what the walk answers once the layers are crowded. The scene: a
// box in reach, one whose box but not whose surface is, one out of reach, a trigger, and
// a car whose parts lie on two of the asked layers.
TEST_F(QueryTest, OverlapAnswersTheSameOnSparseAndCrowdedLayers) {
    StaticBox("Near", {30, 1, 0}, {1, 1, 1}, 8);
    StaticBox("Corner", {32.1f, 1, 2.1f}, {1, 1, 1}, 8);
    StaticBox("Away", {36, 1, 0}, {1, 1, 1}, 8);
    Trigger("Zone8", {29, 1, 1}, {1, 1, 1}, 8);
    GameObject* car = GameObject::Create("Car");
    car->layer = 9;
    car->transform()->SetPosition({28.5f, 1, -1});
    car->AddComponent<BoxCollider>(Vector3{1, 1, 1});
    GameObject* bumper = GameObject::Create("Bumper", car->transform());
    bumper->layer = 8;
    bumper->transform()->SetLocalPosition({0, 0, -1});
    bumper->AddComponent<BoxCollider>(Vector3{1, 1, 0.4f});
    car->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    Tick();

    struct Case {
        const char* name;
        int mask;
        QueryTriggerInteraction triggers;
    };
    const Case cases[] = {
        {"layer 8", LayerMask::Of(8), QueryTriggerInteraction::Ignore},
        {"layer 8 with triggers", LayerMask::Of(8), QueryTriggerInteraction::Collide},
        {"layers 8 and 9", LayerMask::Of(8) | LayerMask::Of(9), QueryTriggerInteraction::Collide},
    };
    auto ask = [](const Case& c) {
        std::vector<std::string> names;
        for (Collider* col : Physics::OverlapSphere({30, 1, 0}, 2.2f, c.mask, c.triggers))
            names.push_back(col->gameObject()->name);
        return names;
    };
    std::vector<std::vector<std::string>> sparse;
    for (const Case& c : cases) sparse.push_back(ask(c));
    EXPECT_EQ(sparse[0], (std::vector<std::string>{"Near", "Bumper"}));
    EXPECT_EQ(sparse[2], (std::vector<std::string>{"Near", "Zone8", "Car", "Bumper"}));

    std::vector<GameObject*> fillers;
    for (int i = 0; i < 300; ++i)
        fillers.push_back(StaticBox("Filler", {-40, 1, static_cast<float>(i) * 1.5f}, {1, 1, 1}, 8));
    Tick();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(ask(cases[i]), sparse[i]);
    }

    // sparse again, after objects left the layer: destroyed, or moved to another
    for (GameObject* g : fillers) Destroy(g);
    bumper->layer = 10;
    Tick();
    EXPECT_EQ(ask(cases[0]), std::vector<std::string>{"Near"});
    EXPECT_EQ(ask({"layer 10", LayerMask::Of(10), QueryTriggerInteraction::Ignore}), std::vector<std::string>{"Bumper"});
}

TEST_F(QueryTest, QueriesFollowCollidersThatMoveOrLeave) {
    a->transform()->SetPosition({0, 1, 7});
    Tick();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    a->GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), b);
    Destroy(b);
    Tick();
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
}

TEST_F(QueryTest, PerColliderLayersInsideOneBody) {
    GameObject* car = GameObject::Create("Car");
    car->layer = 3;
    car->transform()->SetPosition({0, 1, -10});
    car->AddComponent<BoxCollider>();
    GameObject* bumper = GameObject::Create("Bumper", car->transform());
    bumper->layer = 6;
    bumper->transform()->SetLocalPosition({0, 0, 2});
    bumper->AddComponent<BoxCollider>();
    car->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -20}, {0, 0, 1}, hit, 30, LayerMask::Of(3)));
    EXPECT_EQ(hit.collider->gameObject(), car);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 1, -20}, {0, 0, 1}, hit, 30, LayerMask::Of(6)));
    EXPECT_EQ(hit.collider->gameObject(), bumper);
    EXPECT_EQ(hit.rigidbody, car->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.transform, car->transform());
    EXPECT_EQ(bumper->GetComponent<BoxCollider>()->attachedRigidbody(), car->GetComponent<Rigidbody>());
}

// A layer that touches no layer (a living figure's bones) still answers queries: its
// colliders are found among the others nearest first, follow their bodies, and make
// events again once their layer touches something.
TEST_F(QueryTest, CollidersOnALayerThatTouchesNothingStillAnswerQueries) {
    for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(13, layer);
    GameObject* bone = GameObject::Create("Bone");
    bone->layer = 13;
    bone->transform()->SetPosition({0, 1, 4});
    bone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* carrier = bone->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    auto* log = bone->AddComponent<physics_test::EventLog>();
    DynamicSphere("Ball", {3, 1, 4}, 0.3f, RigidbodyDef{.useGravity = false});
    Tick();

    std::vector<std::string> names;
    for (auto& h : Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 20, ~0, QueryTriggerInteraction::Collide)) names.push_back(h.collider->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Bone", "A", "B"}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 20, LayerMask::Of(13), QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject(), bone);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, carrier);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 20, ~0, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), a) << "a trigger on it is skipped like any other";
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 4}, 0.2f, ~0, QueryTriggerInteraction::Collide).size(), 1u);
    EXPECT_TRUE(Physics::SphereCast({0, 3, 4}, 0.2f, {0, -1, 0}, hit, 5, LayerMask::Of(13),
                                    QueryTriggerInteraction::Collide));

    // it follows its body, and the ball it moves over does not feel it
    bone->transform()->SetPosition({3, 1, 8}); // as an animator moves a bone
    Tick();
    ASSERT_TRUE(Physics::Raycast({3, 1, 0}, {0, 0, 1}, hit, 20, LayerMask::Of(13), QueryTriggerInteraction::Collide));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, LayerMask::Of(13), QueryTriggerInteraction::Collide));
    bone->transform()->SetPosition({3, 1, 4});
    Tick(2);
    EXPECT_TRUE(log->events.empty()) << log->events.front();

    bone->layer = 0; // as a figure's bone does when the body dies
    Tick();
    EXPECT_EQ(log->Count("TriggerEnter:Ball"), 1);
    EXPECT_FALSE(Physics::Raycast({3, 1, 0}, {0, 0, 1}, 20, LayerMask::Of(13), QueryTriggerInteraction::Collide));
    ASSERT_TRUE(Physics::Raycast({3, 1, 0}, {0, 0, 1}, hit, 20, LayerMask::Of(0), QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject(), bone);
}

// Such colliders' boxes are brought up to date by the next query that may find them, not
// every step: one moved over steps no query followed is found where it ended up, and one
// taken out while its box waited is gone.
TEST_F(QueryTest, AColliderThatTouchesNothingIsFoundWhereItLastMovedAndNotOnceGone) {
    for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(13, layer);
    auto bone = [](const char* name, Vector3 at) {
        GameObject* g = GameObject::Create(name);
        g->layer = 13;
        g->transform()->SetPosition(at);
        g->AddComponent<SphereCollider>(0.2f)->SetIsTrigger(true);
        g->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
        return g;
    };
    GameObject* arm = bone("Arm", {5, 1, 2});
    GameObject* leg = bone("Leg", {-5, 1, 2});
    Tick();
    for (float z : {4.0f, 6.0f, 9.0f}) {
        arm->transform()->SetPosition({5, 1, z});
        leg->transform()->SetPosition({-5, 1, z});
        Tick();
    }
    Destroy(leg);
    Tick();
    auto found = [](float x) {
        RaycastHit hit;
        if (!Physics::Raycast({x, 1, 0}, {0, 0, 1}, hit, 20, LayerMask::Of(13), QueryTriggerInteraction::Collide))
            return -1.0f;
        return hit.distance;
    };
    EXPECT_NEAR(found(5), 8.8f, 1e-3f);
    EXPECT_EQ(found(-5), -1.0f);
    EXPECT_EQ(Physics::OverlapSphere({5, 1, 2}, 0.5f, LayerMask::Of(13), QueryTriggerInteraction::Collide).size(), 0u)
        << "not where it was";
}

} // namespace
