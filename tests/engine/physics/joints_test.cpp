// Spring and fixed joints: holding, breaking, and letting go when removed.

#include "tests/engine/physics/PhysicsFixture.h"

#include <algorithm>

using namespace engine;
using physics_test::EventLog;
using physics_test::PhysicsWorldTest;

namespace {

// Hangs or pulls a dynamic body on a joint to a kinematic anchor and checks that it holds, breaks
// or lets go. Each test sets the joint's connection and limits before the first tick, loads it
// below the limit, then overloads it or destroys the joint or anchor. A break shows up as an event
// in the body's log, and freedom as movement the joint would have prevented.
class JointTest : public PhysicsWorldTest {
protected:
    GameObject* anchor;
    void SetUp() override {
        // Being kinematic, the anchor does not yield to joint loads, so the other body's position
        // alone shows the stretch.
        anchor = DynamicBox("Anchor", {0, 5, 0}, {1, 1, 1}, RigidbodyDef{.isKinematic = true});
    }
};

TEST_F(JointTest, SpringHoldsBelowItsBreakForceAndTearsAbove) {
    // a body clinging to another: spring 8000, damper 5, break force 1000
    GameObject* rider = DynamicBox("Rider", {0, 5, 1.5f}, {0.5f, 1.8f, 0.5f},
                                    RigidbodyDef{.mass = 70, .useGravity = false});
    auto* log = rider->AddComponent<EventLog>();
    auto* joint = rider->AddComponent<SpringJoint>();
    joint->connectedBody = anchor->GetComponent<Rigidbody>();
    joint->spring = 8000;
    joint->damper = 5;
    joint->breakForce = 1000;
    joint->breakTorque = 500;
    auto* rb = rider->GetComponent<Rigidbody>();

    // pulled up slowly, so the nearly undamped spring does not swing
    for (int i = 0; i < 250; ++i) {
        // The pull grows to 800 N over 150 steps, then holds for 100. Applied at once, it would
        // swing the spring to about twice the balanced 0.1 m, roughly 1600 N, and break it.
        rb->AddForce({0, 0, 800 * std::min(1.0f, i / 150.0f)});
        Tick();
    }
    EXPECT_TRUE(log->events.empty());
    EXPECT_NEAR(rider->transform()->position().z, 1.5f + 800.0f / 8000, 0.03f) << "stretched to balance the pull";
    EXPECT_NEAR(joint->currentForce().magnitude(), 800, 40);

    for (int i = 0; i < 50 && log->events.empty(); ++i) {
        // The spring reaches its limit at 1000 / 8000 = 0.125 m, just past the 0.1 m it is already
        // stretched.
        rb->AddForce({0, 0, 3000});
        Tick();
    }
    ASSERT_EQ(log->events.size(), 1u);
    EXPECT_EQ(log->events[0].rfind("JointBreak:", 0), 0u);
    // "JointBreak:" is 11 characters long, so the rest of the text is the force at the break.
    EXPECT_GT(std::stof(log->events[0].substr(11)), 1000);
    EXPECT_EQ(rider->GetComponent<SpringJoint>(), nullptr) << "a broken joint is removed";
    // free of the anchor: the same pull now carries it off (3000 N on 70 kg for 0.4 s)
    float z = rider->transform()->position().z;
    for (int i = 0; i < 20; ++i) {
        rb->AddForce({0, 0, 3000});
        Tick();
    }
    // 3000 / 70 is about 43 m/s², which covers some 3.4 m in 0.4 s even from rest.
    EXPECT_GT(rider->transform()->position().z, z + 3);
}

TEST_F(JointTest, FixedJointHoldsThenBreaksUnderLoad) {
    GameObject* part = DynamicBox("Part", {0, 3.5f, 0}, {1, 1, 1}, RigidbodyDef{.mass = 10});
    auto* log = part->AddComponent<EventLog>();
    auto* joint = part->AddComponent<FixedJoint>();
    joint->connectedBody = anchor->GetComponent<Rigidbody>();
    joint->breakForce = 300;
    Tick(50);
    EXPECT_NEAR(part->transform()->position().y, 3.5f, 0.02f) << "hangs under its anchor";
    // The joint carries the part's weight, 10 kg * 9.81 = 98.1 N, a third of its break force.
    EXPECT_NEAR(joint->currentForce().magnitude(), 98.1f, 10);
    EXPECT_TRUE(log->events.empty());

    auto* rb = part->GetComponent<Rigidbody>();
    for (int i = 0; i < 10 && log->events.empty(); ++i) {
        rb->AddForce({0, -1000, 0});
        Tick();
    }
    ASSERT_EQ(log->events.size(), 1u);
    Tick(30);
    // Free fall for 0.6 s covers about 1.8 m, so passing the 1 m mark proves the part is loose.
    EXPECT_LT(part->transform()->position().y, 2.5f);
}

TEST_F(JointTest, FixedJointBreaksOnTorque) {
    // Without gravity, the part's weight, 1 m out from the anchor, adds no torque of its own to
    // the applied 20 and 200.
    GameObject* part = DynamicBox("Part", {0, 5, 1}, {1, 1, 1}, RigidbodyDef{.mass = 1, .useGravity = false});
    auto* log = part->AddComponent<EventLog>();
    auto* joint = part->AddComponent<FixedJoint>();
    joint->connectedBody = anchor->GetComponent<Rigidbody>();
    joint->breakTorque = 50;
    auto* rb = part->GetComponent<Rigidbody>();
    rb->AddTorque({0, 20, 0});
    Tick(3);
    EXPECT_TRUE(log->events.empty());
    for (int i = 0; i < 10 && log->events.empty(); ++i) {
        rb->AddTorque({0, 200, 0});
        Tick();
    }
    EXPECT_EQ(log->events.size(), 1u);
}

TEST_F(JointTest, DestroyingTheJointFreesTheBodies) {
    GameObject* part = DynamicBox("Part", {0, 3.5f, 0});
    auto* joint = part->AddComponent<FixedJoint>();
    joint->connectedBody = anchor->GetComponent<Rigidbody>();
    Tick(20);
    ASSERT_NEAR(part->transform()->position().y, 3.5f, 0.02f);
    Destroy(joint);
    Tick(30);
    EXPECT_LT(part->transform()->position().y, 2.5f);
}

TEST_F(JointTest, JointToADestroyedBodyLetsGo) {
    GameObject* part = DynamicBox("Part", {0, 3.5f, 0});
    auto* spring = part->AddComponent<SpringJoint>();
    spring->connectedBody = anchor->GetComponent<Rigidbody>();
    spring->spring = 500;
    Tick(20);
    // A loose bound, since a spring sags and swings under the weight where a fixed joint would
    // not.
    ASSERT_GT(part->transform()->position().y, 3);
    // Here the connected body goes while the joint component stays on the part; the part must then
    // fall as if unattached.
    Destroy(anchor);
    Tick(30);
    EXPECT_LT(part->transform()->position().y, 2);
}

} // namespace
