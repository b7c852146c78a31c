// Capsules against boxes: where they touch, how they rest, and a capsule sunk into a box.

#include "tests/engine/physics/PhysicsFixture.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using physics_test::EventLog;
using physics_test::PhysicsWorldTest;

namespace {

using CapsuleBoxTest = PhysicsWorldTest;

GameObject* DynamicCapsule(Vector3 pos, int direction, float radius = 0.2f, float height = 1.4f) {
    GameObject* g = GameObject::Create("Capsule");
    g->transform()->SetPosition(pos);
    g->AddComponent<CapsuleCollider>(radius, height, direction);
    g->AddComponent<Rigidbody>(RigidbodyDef{.mass = 5});
    return g;
}

/// the contact points of the capsule's latest collision, lowest x first
std::vector<ContactPoint> LatestContacts(EventLog* log) {
    if (log->collisions.empty()) return {};
    std::vector<ContactPoint> out;
    for (int i = 0; i < log->collisions.back().contactCount(); ++i) out.push_back(log->collisions.back().GetContact(i));
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.point.x < b.point.x; });
    return out;
}

TEST_F(CapsuleBoxTest, ALyingCapsuleTouchesAtBothEndsAndOneAcrossABeamBetweenThem) {
    Ground();
    // lying along x, its ends' centres 0.5 m either side of its middle, 1 cm above the ground
    GameObject* lying = DynamicCapsule({0, 0.21f, 0}, 0);
    auto* log = lying->AddComponent<EventLog>();
    Tick(3);
    auto ends = LatestContacts(log);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].point.x, -0.5f, 0.01f);
    EXPECT_NEAR(ends[1].point.x, 0.5f, 0.01f);
    for (auto& c : ends) {
        EXPECT_NEAR(c.point.y, 0, 0.02f);
        EXPECT_NEAR(c.normal.y, 1, 1e-3f) << "the ground pushes it up";
    }

    // across a beam 30 cm wide the ends overhang; it bears on the beam's two edges
    GameObject* beam = StaticBox("Beam", {0, 4.5f, 10}, {0.3f, 1, 3});
    GameObject* across = DynamicCapsule({0.03f, 5.21f, 10}, 0);
    auto* acrossLog = across->AddComponent<EventLog>();
    Tick(3);
    auto edges = LatestContacts(acrossLog);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(acrossLog->collisions.back().gameObject, beam);
    EXPECT_NEAR(edges[0].point.x, -0.15f, 0.01f);
    EXPECT_NEAR(edges[1].point.x, 0.15f, 0.01f);
    for (auto& c : edges) {
        EXPECT_NEAR(c.point.y, 5, 0.02f);
        EXPECT_NEAR(c.normal.y, 1, 0.01f);
    }
}

TEST_F(CapsuleBoxTest, CapsulesRestOnBoxesAndBoxesOnCapsulesAtTheirTouchingHeight) {
    Ground();
    struct Case {
        const char* what;
        GameObject* body;
        float restY; ///< where its centre comes to rest
    };
    GameObject* barrel = GameObject::Create("Barrel");
    barrel->transform()->SetPosition({20, 0.5f, 0});
    barrel->AddComponent<CapsuleCollider>(0.5f, 3, 0); // static, lying along x
    Case cases[] = {
        {"lying", DynamicCapsule({0, 1, 0}, 0), 0.2f},
        {"standing", DynamicCapsule({5, 1.5f, 0}, 1), 0.7f},
        {"lying along z on a turned slab", DynamicCapsule({-10, 2, 0}, 2), 1.2f},
        {"a box on a lying capsule", DynamicBox("Crate", {20, 2.5f, 0}, {1, 1, 1}, {.mass = 5}), 1.5f},
    };
    // a slab turned about the vertical, top at y = 1
    GameObject* turned = StaticBox("Turned", {-10, 0.5f, 0}, {2, 1, 4});
    turned->transform()->SetRotation(Quaternion::Euler(0, 35, 0));
    Tick(static_cast<int>(3 / frameTime));
    for (auto& c : cases) {
        Rigidbody* rb = c.body->GetComponent<Rigidbody>();
        EXPECT_NEAR(c.body->transform()->position().y, c.restY, 0.01f) << c.what;
        EXPECT_LT(rb->velocity().magnitude(), 0.02f) << c.what;
        EXPECT_LT(rb->angularVelocity().magnitude(), 0.05f) << c.what << ": it lies still";
    }
}

TEST_F(CapsuleBoxTest, ACapsuleSunkIntoABoxLeavesThroughTheNearestFace) {
    // a slab 2 m thick, top at y = 0; the capsule's axis 15 cm under its top and far from its sides
    StaticBox("Slab", {0, -1, 0}, {10, 2, 10});
    GameObject* sunk = DynamicCapsule({0, -0.15f, 0}, 0);
    Tick(static_cast<int>(1 / frameTime));
    EXPECT_NEAR(sunk->transform()->position().y, 0.2f, 0.02f) << "out through the top, onto it";
    EXPECT_NEAR(sunk->transform()->position().x, 0, 0.02f);
    EXPECT_NEAR(sunk->transform()->position().z, 0, 0.02f);
}

} // namespace
