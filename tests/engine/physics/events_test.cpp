// Collision and trigger events: what is reported, to whom, and when pairs end.

#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>

using namespace engine;
using physics_test::EventLog;
using physics_test::PhysicsWorldTest;

namespace {

using EventTest = PhysicsWorldTest;

// Steps small scenes and compares the events that reach each object with what the physical
// situation should produce. EventLog components are attached before the first tick; they keep each
// event as text such as "CollisionEnter:Ground" and collision data in a separate list, so a test
// can check order, counts and contact details. The tests follow a pair from enter through stay to
// exit, for solid contacts and triggers, and then change layers, shapes or enabled state midway.
// Those changes are judged after further ticks, because the events come out of the step.
TEST_F(EventTest, ImpactReportsRelativeSpeedContactsAndBothSides) {
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<EventLog>();
    // the sphere's bottom starts 5 m above the ground
    GameObject* ball = DynamicSphere("Ball", {0, 5.5f, 0});
    auto* ballLog = ball->AddComponent<EventLog>();
    // Ticking stops in the very step that reports the enter, so the five ticks further down give
    // exactly five stays. The fall takes about 1 s, or 50 steps of 0.02 s, well inside the limit
    // of 200.
    ASSERT_TRUE(TickUntil([&] { return !ballLog->collisions.empty(); }, 200));

    const Collision& c = ballLog->collisions.front();
    EXPECT_EQ(ballLog->events.front(), "CollisionEnter:Ground");
    // Free fall from rest over 5 m gives sqrt(2 * 9.81 * 5), about 9.9 m/s. One step changes the
    // speed by about 0.2 m/s, so the 5 % tolerance, about 0.5 m/s, absorbs an impact that falls
    // between steps.
    float expected = std::sqrt(2 * 9.81f * 5);
    EXPECT_NEAR(c.relativeVelocity.magnitude(), expected, 0.05f * expected);
    EXPECT_GT(c.relativeVelocity.y, 0) << "the ground rises toward the falling ball";
    EXPECT_EQ(c.collider, ground->GetComponent<BoxCollider>());
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GE(c.contactCount(), 1);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1, 1e-3f) << "normals point from the other side toward this one";
    EXPECT_NEAR(c.GetContact(0).point.y, 0, 0.05f);
    EXPECT_EQ(c.GetContact(0).thisCollider, ball->GetComponent<SphereCollider>());

    // The ground's copy of the same impact is mirrored: the ball is now the other side, and both
    // the normal and the relative velocity change sign.
    ASSERT_EQ(groundLog->collisions.size(), 1u);
    const Collision& g = groundLog->collisions.front();
    EXPECT_EQ(g.gameObject, ball);
    EXPECT_EQ(g.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_NEAR(g.GetContact(0).normal.y, -1, 1e-3f);
    EXPECT_NEAR(g.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);

    Tick(5);
    EXPECT_EQ(ballLog->Count("CollisionEnter:Ground"), 1);
    EXPECT_EQ(ballLog->Count("CollisionStay:Ground"), 5);
    // Teleporting the ball breaks the contact without any bounce; both sides must still hear one
    // exit.
    ball->transform()->SetPosition({0, 10, 0});
    Tick(2);
    EXPECT_EQ(ballLog->Count("CollisionExit:Ground"), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit:Ball"), 1);
}

TEST_F(EventTest, NoStayWhileBothSidesRest) {
    Ground();
    GameObject* box = DynamicBox("Box", {0, 0.5f, 0});
    auto* log = box->AddComponent<EventLog>();
    auto* rb = box->GetComponent<Rigidbody>();
    // A box of 1 m starts exactly at its resting height, so it settles and falls asleep without a
    // drop.
    ASSERT_TRUE(TickUntil([&] { return rb->IsSleeping(); }, 500));
    int stays = log->Count("CollisionStay:Ground");
    EXPECT_GT(stays, 0);
    Tick(20);
    EXPECT_EQ(log->Count("CollisionStay:Ground"), stays) << "asleep on static ground";
    // Waking resumes the stays at one per step, three here, with no new enter or exit, since the
    // pair lasted through the sleep.
    rb->WakeUp();
    Tick(3);
    EXPECT_EQ(log->Count("CollisionStay:Ground"), stays + 3);
    EXPECT_EQ(log->Count("CollisionExit:Ground"), 0) << "resting is still touching";
}

TEST_F(EventTest, ChildColliderEventsAlsoReachTheBodyObject) {
    Ground();
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition({0, 2, 0});
    GameObject* part = GameObject::Create("Part", body->transform());
    part->transform()->SetLocalPosition({0, -0.5f, 0});
    part->AddComponent<BoxCollider>();
    // The body object has no collider of its own, so whatever its log receives must have come
    // through the child's box, which existed before the rigidbody was added.
    body->AddComponent<Rigidbody>();
    auto* bodyLog = body->AddComponent<EventLog>();
    auto* partLog = part->AddComponent<EventLog>();
    ASSERT_TRUE(TickUntil([&] { return !bodyLog->events.empty(); }, 200));
    EXPECT_EQ(bodyLog->events.front(), "CollisionEnter:Ground");
    ASSERT_FALSE(partLog->events.empty());
    EXPECT_EQ(partLog->events.front(), "CollisionEnter:Ground");
    EXPECT_EQ(bodyLog->collisions.front().GetContact(0).thisCollider, part->GetComponent<BoxCollider>());
}

/// The ways a collider can leave a trigger; each must produce exactly one exit.
struct LeaveCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the
    // visitor as their argument.
    void (*leave)(GameObject* visitor);
};

TEST_F(EventTest, TriggerEnterStayAndExitWhicheverWayTheVisitorLeaves) {
    const LeaveCase cases[] = {
        {"moves away", [](GameObject* v) { v->transform()->SetPosition({0, 1, 30}); }},
        {"collider disabled", [](GameObject* v) { v->GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"object deactivated", [](GameObject* v) { v->SetActive(false); }},
        {"object destroyed", [](GameObject* v) { Destroy(v); }},
        {"collider destroyed", [](GameObject* v) { Destroy(v->GetComponent<BoxCollider>()); }},
    };
    float x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own spot 10 m further along x; with zones 4 m wide, leftovers of one
        // case cannot touch the next.
        x += 10;
        GameObject* zone = Trigger("Zone", {x, 1, 0}, {4, 4, 4});
        auto* zoneLog = zone->AddComponent<EventLog>();
        GameObject* visitor = DynamicBox("Visitor", {x, 1, -10}, {1, 1, 1}, RigidbodyDef{.isKinematic = true});
        // The visitor may be gone after the leave step, so the cleanup asks this reference instead
        // of the raw pointer, which would dangle.
        Ref<GameObject> visitorRef(visitor);
        auto* visitorLog = visitor->AddComponent<EventLog>();
        auto* rb = visitor->GetComponent<Rigidbody>();
        // The zone's near face is at z = -2 and the visitor's half depth is 0.5, so they meet when
        // its centre reaches -2.5: 7.5 m at 0.5 m per step, about 15 of the 20 steps allowed.
        for (int i = 0; i < 20 && zoneLog->events.empty(); ++i) {
            rb->MovePosition(visitor->transform()->position() + Vector3(0, 0, 0.5f));
            Tick();
        }
        // A size of one also shows that the entering step sends no stay along with the enter.
        ASSERT_EQ(zoneLog->events.size(), 1u);
        EXPECT_EQ(zoneLog->events[0], "TriggerEnter:Visitor");
        EXPECT_EQ(visitorLog->Count("TriggerEnter:Zone"), 1);
        Tick(3);
        EXPECT_EQ(zoneLog->Count("TriggerStay:Visitor"), 3);

        c.leave(visitor);
        Tick(3);
        EXPECT_EQ(zoneLog->Count("TriggerExit:Visitor"), 1);
        EXPECT_EQ(zoneLog->Count("TriggerEnter:Visitor"), 1);
        EXPECT_EQ(zoneLog->events.back(), "TriggerExit:Visitor") << "nothing after the exit";
        Destroy(zone);
        if (visitorRef) Destroy(visitorRef);
        Tick();
    }
}

TEST_F(EventTest, TriggerCarriedByAMovingBodyMeetsAStaticTrigger) {
    // a pick-up sphere on a child of a driving body sweeps over a pack lying on the road
    Physics::gravity = {};
    // There is no ground here; with gravity on, the car would drop over 2 m during the 0.7 s drive
    // and miss the pack.
    GameObject* car = DynamicBox("Car", {0, 1, -4});
    GameObject* sphere = GameObject::Create("PickUp", car->transform());
    sphere->AddComponent<SphereCollider>(1.5f)->SetIsTrigger(true);
    auto* carLog = car->AddComponent<EventLog>();
    auto* sphereLog = sphere->AddComponent<EventLog>();
    GameObject* pack = Trigger("Pack", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    auto* packLog = pack->AddComponent<EventLog>();
    car->GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
    Tick(35); // 7 m: the sphere and the car's box both pass the pack completely
    EXPECT_EQ(packLog->Count("TriggerEnter:PickUp"), 1);
    EXPECT_EQ(packLog->Count("TriggerExit:PickUp"), 1);
    EXPECT_EQ(packLog->Count("TriggerEnter:Car"), 1);
    EXPECT_EQ(sphereLog->Count("TriggerEnter:Pack"), 1);
    // the body's object hears the pack through its own box and through its child's sphere
    EXPECT_EQ(carLog->Count("TriggerEnter:Pack"), 2);
    EXPECT_EQ(carLog->Count("TriggerExit:Pack"), 2);
    EXPECT_EQ(sphere->GetComponent<SphereCollider>()->attachedRigidbody(), car->GetComponent<Rigidbody>());
    EXPECT_NEAR(car->transform()->position().z, 3, 0.01f) << "a trigger does not hold the body back";
}

TEST_F(EventTest, TriggerGrowingOverABodyEntersIt) {
    GameObject* pickup = GameObject::Create("Pickup");
    auto* sphere = pickup->AddComponent<SphereCollider>(1.0f);
    sphere->SetIsTrigger(true);
    auto* log = pickup->AddComponent<EventLog>();
    // The pack's near face is at x = 2, 1 m clear of the sphere. A radius of 2.5 reaches half a
    // metre past it, so the enter comes from the resize alone, with neither object moving.
    DynamicBox("Pack", {2.5f, 0, 0}, {1, 1, 1}, RigidbodyDef{.isKinematic = true});
    Tick(2);
    EXPECT_TRUE(log->events.empty());
    sphere->SetRadius(2.5f);
    Tick();
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events[0], "TriggerEnter:Pack");
}

TEST_F(EventTest, LayerChangeTakesEffectAtTheNextStep) {
    Ground();
    GameObject* box = DynamicBox("Box", {0, 0.5f, 0});
    auto* log = box->AddComponent<EventLog>();
    Tick(30);
    ASSERT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
    ASSERT_EQ(log->Count("CollisionEnter:Ground"), 1);

    Physics::IgnoreLayerCollision(0, 9);
    // Asked with the layers swapped, to show that the matrix is symmetric.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 0));
    Tick(5);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f) << "layer 0 against layer 0 still collides";
    box->layer = 9;
    // A sleeping box would stay where it is even with its support gone. Awake, it falls about 0.8
    // m in 20 steps, from y = 0.5 to about -0.3.
    box->GetComponent<Rigidbody>()->WakeUp();
    Tick(20);
    EXPECT_LT(box->transform()->position().y, 0) << "the box falls through the ground";
    EXPECT_EQ(log->Count("CollisionExit:Ground"), 1);
    // The ray ends at y = 0.1, short of the ground but below the sunken box's top at about 0.2, so
    // a hit would mean that queries still see the box on layer 0.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 4.9f, LayerMask::Of(0)));
}

TEST_F(EventTest, CollidersOfOneBodyFollowTheMatrixEachOnItsOwnLayer) {
    // a body on layer 3 with a keel on layer 6 hanging 1 m below; layer 6 ignores the ground
    Ground();
    Physics::IgnoreLayerCollision(6, 0);
    GameObject* body = GameObject::Create("Body");
    body->layer = 3;
    body->transform()->SetPosition({0, 3, 0});
    body->AddComponent<BoxCollider>(Vector3(2, 1, 2));
    GameObject* keel = GameObject::Create("Keel", body->transform());
    keel->layer = 6;
    keel->transform()->SetLocalPosition({0, -1.5f, 0});
    keel->AddComponent<BoxCollider>(Vector3(0.5f, 1, 0.5f));
    auto* rb = body->AddComponent<Rigidbody>();
    auto* keelLog = keel->AddComponent<EventLog>();
    ASSERT_TRUE(TickUntil([&] { return rb->IsSleeping(); }, 600));
    // Had the keel collided, its bottom, 2 m below the body's centre, would have held the body at
    // y = 2 instead of 0.5.
    EXPECT_NEAR(body->transform()->position().y, 0.5f, 0.03f) << "rests on its layer-3 box, the keel in the ground";
    // The body's own contact with the ground is not passed down to the child either.
    EXPECT_TRUE(keelLog->events.empty());
}

TEST_F(EventTest, HandlersMayDisableCollidersWhileEventsAreHandedOut) {
    Ground();
    // on touching the ground, each ball switches off the other ball's collider
    struct Spoiler : Behaviour {
        Ref<Collider> victim;
        // Runs while the events of a step are still being handed out, and both balls land in the
        // same step, so the victim's own enter may be still waiting or already delivered.
        void OnCollisionEnter(const Collision&) override {
            if (victim) victim->SetEnabled(false);
        }
    };
    GameObject* a = DynamicSphere("A", {0, 0.6f, 0});
    GameObject* b = DynamicSphere("B", {3, 0.6f, 0});
    a->AddComponent<Spoiler>()->victim = b->GetComponent<SphereCollider>();
    b->AddComponent<Spoiler>()->victim = a->GetComponent<SphereCollider>();
    auto* logB = b->AddComponent<EventLog>();
    // A gap of 0.1 m closes in about seven steps, which leaves a few more in which a wrong stay
    // would show up.
    Tick(10);
    // whichever pair is handed out first, the other collider leaves with an exit and no
    // further events
    int enters = logB->Count("CollisionEnter:Ground");
    EXPECT_LE(enters, 1);
    // Comparing with the enters covers both orders: no enter means no exit, and one enter means
    // one exit.
    EXPECT_EQ(logB->Count("CollisionExit:Ground"), enters);
    EXPECT_EQ(logB->Count("CollisionStay:Ground"), 0);
}

} // namespace
