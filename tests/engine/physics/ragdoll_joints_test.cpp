// Limited joints for ragdolls: the hinge keeps its turn between its limits, the
// character joint keeps swing inside its cone and twist within its limit, and both
// break under loads beyond their limits like the other joints.

#include "engine/physics/Joint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::EventLog;
using physics_test::PhysicsWorldTest;

namespace {

class RagdollJointTest : public PhysicsWorldTest {
protected:
    GameObject* anchor = nullptr;
    GameObject* bone = nullptr;
    Rigidbody* rb = nullptr;

    /// a 1 m bone hanging below a fixed anchor, jointed at its top end
    template <class J>
    J* Hang(float mass = 2) {
        anchor = DynamicBox("Anchor", {0, 5, 0}, {0.3f, 0.3f, 0.3f}, RigidbodyDef{.isKinematic = true});
        bone = DynamicBox("Bone", {0, 4.35f, 0}, {0.2f, 1, 0.2f}, RigidbodyDef{.mass = mass, .useGravity = false});
        rb = bone->GetComponent<Rigidbody>();
        auto* j = bone->AddComponent<J>();
        j->connectedBody = anchor->GetComponent<Rigidbody>();
        j->anchor = {0, 0.5f, 0};
        return j;
    }
    /// degrees the bone has turned from hanging straight down, about `axis`
    float TurnAbout(Vector3 axis) const {
        Vector3 down = bone->transform()->rotation() * Vector3::down();
        return Vector3::SignedAngle(Vector3::down(), down, axis);
    }
};

TEST_F(RagdollJointTest, HingeTurnsFreelyWithinItsLimitsAndStopsAtThem) {
    struct Case {
        float torque;   // about x
        float expected; // degrees about x where it comes to rest
        int passes;     // the joint's solver passes (0: the world's)
    } cases[] = {{+4, 60, 0}, {-4, -10, 0}, {+4, 60, 5}, {-4, -10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "torque " << c.torque << ", passes " << c.passes);
        auto* h = Hang<HingeJoint>();
        h->solverIterations = c.passes;
        h->axis = Vector3::right();
        h->minAngle = -10;
        h->maxAngle = 60;
        for (int i = 0; i < 150; ++i) {
            rb->AddTorque({c.torque, 0, 0});
            Tick();
        }
        EXPECT_NEAR(TurnAbout(Vector3::right()), c.expected, 3) << "torque " << c.torque;
        EXPECT_NEAR(h->angle(), c.expected, 3) << "the joint reports the same turn";
        EXPECT_GT(Vector3::Dot(bone->transform()->rotation() * Vector3::right(), Vector3::right()), 0.999f)
            << "no turn about any other axis";
        Vector3 top = bone->transform()->TransformPoint({0, 0.5f, 0});
        EXPECT_LT((top - Vector3{0, 4.85f, 0}).magnitude(), 0.02f) << "the anchor holds";
        DestroyImmediate(anchor);
        DestroyImmediate(bone);
    }
}

TEST_F(RagdollJointTest, CharacterJointKeepsSwingInsideItsConeAndTwistWithinItsLimit) {
    auto* j = Hang<CharacterJoint>();
    j->twistAxis = Vector3::up();
    j->swingAxis = Vector3::right();
    j->swingLimit1 = 30;
    j->swingLimit2 = 30;
    j->twistLimit = 15;
    // a small push swings it freely
    for (int i = 0; i < 20; ++i) {
        rb->AddTorque({2, 0, 0});
        Tick();
    }
    EXPECT_GT(std::abs(TurnAbout(Vector3::right())), 5);
    // a hard one is held at the cone
    for (int i = 0; i < 150; ++i) {
        rb->AddTorque({6, 0, 6});
        Tick();
    }
    EXPECT_NEAR(Vector3::Angle(Vector3::down(), bone->transform()->rotation() * Vector3::down()), 30, 4);

    // each swing axis has its own limit: a narrow one about x, a wide one about z
    struct Case {
        Vector3 torque;
        float expected;
    } cases[] = {{{6, 0, 0}, 20}, {{0, 0, 6}, 50}};
    for (const Case& c : cases) {
        DestroyImmediate(anchor);
        DestroyImmediate(bone);
        auto* k = Hang<CharacterJoint>();
        k->swingAxis = Vector3::right();
        k->swingLimit1 = 20;
        k->swingLimit2 = 50;
        for (int i = 0; i < 150; ++i) {
            rb->AddTorque(c.torque);
            Tick();
        }
        EXPECT_NEAR(Vector3::Angle(Vector3::down(), bone->transform()->rotation() * Vector3::down()), c.expected, 4);
    }
    // twisting about the bone stops at its limit
    DestroyImmediate(anchor);
    DestroyImmediate(bone);
    Hang<CharacterJoint>()->twistLimit = 15;
    for (int i = 0; i < 150; ++i) {
        rb->AddTorque({0, 3, 0});
        Tick();
    }
    Vector3 side = bone->transform()->rotation() * Vector3::right();
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), side), 15, 3);
}

TEST_F(RagdollJointTest, LimitedJointsBreakUnderLoadsAboveTheirLimits) {
    for (int kind = 0; kind < 2; ++kind) {
        Joint* j = kind == 0 ? static_cast<Joint*>(Hang<HingeJoint>(50)) : Hang<CharacterJoint>(50);
        j->breakForce = 2000;
        auto* log = bone->AddComponent<EventLog>();
        rb->SetUseGravity(true);
        Tick(30);
        EXPECT_TRUE(log->events.empty()) << "holds its own weight, about 490 N";
        for (int i = 0; i < 30 && log->events.empty(); ++i) {
            rb->AddForce({0, -5000, 0});
            Tick();
        }
        ASSERT_EQ(log->events.size(), 1u) << "kind " << kind;
        EXPECT_EQ(log->events[0].rfind("JointBreak:", 0), 0u);
        Tick();
        EXPECT_EQ(bone->GetComponent<Joint>(), nullptr) << "a broken joint is removed";
        float y = bone->transform()->position().y;
        Tick(20);
        EXPECT_LT(bone->transform()->position().y, y - 0.5f) << "and the bone falls free";
        DestroyImmediate(anchor);
        DestroyImmediate(bone);
    }
}

} // namespace

namespace {

TEST_F(RagdollJointTest, AJointBetweenAnimatedBodiesWaitsAndHoldsThePoseTheyHaveWhenOneTurnsLoose) {
    auto* h = Hang<HingeJoint>();
    h->minAngle = -5;
    h->maxAngle = 5;
    rb->SetIsKinematic(true);
    Tick();
    // animated: the bone is posed 40 degrees off its start, which a live hinge would not allow
    bone->transform()->SetRotation(Quaternion::AngleAxis(40, Vector3::right()));
    bone->transform()->SetPosition(anchor->transform()->position() + bone->transform()->rotation() * Vector3{0, -0.65f, 0});
    Tick(5);
    EXPECT_NEAR(TurnAbout(Vector3::right()), 40, 0.5f) << "the kinematic pose is left alone";
    rb->SetIsKinematic(false);
    rb->SetUseGravity(true);
    Tick(60);
    // limits count from the pose at the moment it went loose, and the anchor holds
    EXPECT_NEAR(TurnAbout(Vector3::right()), 40, 6);
    Vector3 top = bone->transform()->TransformPoint({0, 0.5f, 0});
    EXPECT_LT((top - anchor->transform()->position()).magnitude(), 0.25f);
}

} // namespace
