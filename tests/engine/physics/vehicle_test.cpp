// The vehicle kit on a long flat road: speed limit, steering, brakes, reverse, wheels.

#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>

using namespace engine;
using physics_test::PhysicsWorldTest;

namespace {

// Builds a car from a box body, four child wheels and a controller on a road whose top lies at y
// 0, and lets it settle before each test. The step counts below take 50 steps as one second, so 15
// * 50 is 15 s.
class VehicleTest : public PhysicsWorldTest {
protected:
    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
    Rigidbody* rb = nullptr;

    void SetUp() override {
        StaticBox("Road", {0, -0.5f, 0}, {400, 1, 4000});
        car = GameObject::Create("Car");
        car->layer = 3;
        car->transform()->SetPosition({0, 0.9f, 0});
        car->AddComponent<BoxCollider>(Vector3(1.8f, 0.6f, 4.0f), Vector3(0, 0.2f, 0));
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.3f, 1.3f}) {
                GameObject* w = GameObject::Create("Wheel", car->transform());
                // The wheel centres start at 0.9 - 0.3 = 0.6 m, so with a radius of 0.35 m the
                // rims are 0.25 m above the road until the car settles.
                w->transform()->SetLocalPosition({x, -0.3f, z});
                w->AddComponent<WheelCollider>()->radius = 0.35f;
            }
        // The wheels are not handed over and no Rigidbody is added by hand. The controller is
        // expected to list the four wheels under the car and to supply the body, so it is added
        // after them.
        vc = car->AddComponent<VehicleController>();
        vc->maxForwardSpeed = 25;
        rb = vc->rigidbody();
        Tick(50); // settle on the suspension
    }
    float speed() const { return vc->forwardSpeed(); }
    float heading() const {
        Vector3 f = car->transform()->forward();
        // Degrees from +z toward +x, within -180 to 180: forward (1, 0, 0) gives 90 and (-1, 0, 0)
        // gives -90.
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }
    /// drives at full throttle until `target` m/s (bounded)
    void DriveUpTo(float target) {
        // The throttle stays at 1 after this returns, so a test that brakes has to clear it first.
        // The bound of 1000 steps is 20 s.
        vc->throttleInput = 1;
        ASSERT_TRUE(TickUntil([&] { return speed() >= target; }, 1000));
    }
};

TEST_F(VehicleTest, RestsOnFourWheelsAndLiftsOffThemInTheAir) {
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(vc->GroundedWheelCount(), 4);
    ASSERT_EQ(vc->wheels.size(), 4u);
    for (auto& w : vc->wheels) EXPECT_TRUE(w.IsGrounded());
    EXPECT_NEAR(speed(), 0, 0.05f);
    EXPECT_GT(car->transform()->up().y, 0.999f);
    car->transform()->SetPosition({0, 30, 0});
    Tick();
    EXPECT_EQ(vc->GroundedWheelCount(), 0);
    // Falling about 29 m takes roughly 2.4 s, or 122 steps, which leaves about half a second of
    // the 150 to settle.
    Tick(150);
    EXPECT_EQ(vc->GroundedWheelCount(), 4) << "lands on its wheels";
}

TEST_F(VehicleTest, ReachesAndHoldsMaxForwardSpeed) {
    vc->throttleInput = 1;
    int stepsToTop = -1;
    float top = 0;
    for (int i = 0; i < 15 * 50; ++i) {
        Tick();
        // Records the first step within 0.25 m/s of the limit; -1 means it was never reached.
        if (stepsToTop < 0 && speed() >= vc->maxForwardSpeed - 0.25f) stepsToTop = i;
        top = std::max(top, speed());
    }
    // Checked before the upper bound, because the -1 of a car that never got there would pass that
    // one.
    ASSERT_GE(stepsToTop, 0);
    EXPECT_LT(stepsToTop, 10 * 50) << "within 10 s";
    EXPECT_LT(top, vc->maxForwardSpeed + 0.5f);
    EXPECT_NEAR(speed(), vc->maxForwardSpeed, 0.5f) << "holds it";
    EXPECT_NEAR(car->transform()->position().x, 0, 0.5f) << "runs straight";
    EXPECT_GT(car->transform()->up().y, 0.99f);
}

TEST_F(VehicleTest, BriskFromRest) {
    vc->throttleInput = 1;
    Tick(3 * 50);
    EXPECT_GT(speed(), 12) << "over 12 m/s after 3 s";
}

TEST_F(VehicleTest, PositiveSteeringTurnsTowardPlusXWithoutRollingOver) {
    DriveUpTo(20);
    vc->steerInput = 1;
    Tick(50);
    EXPECT_GT(heading(), 20) << "the heading swings toward +x";
    EXPECT_LT(heading(), 150);
    EXPECT_GT(car->transform()->position().x, 2);
    float minUp = 1;
    for (int i = 0; i < 3 * 50; ++i) {
        Tick();
        // The lowest value over the whole turn counts, so a lean that recovers is caught too. An
        // up.y of 0.8 is a tilt of about 37 degrees.
        minUp = std::min(minUp, car->transform()->up().y);
    }
    EXPECT_GT(minUp, 0.8f) << "stays on its wheels in a long full turn at road speed";
    EXPECT_GE(vc->GroundedWheelCount(), 3);

    vc->steerInput = -1;
    float before = heading();
    Tick(50);
    EXPECT_LT(heading(), before - 10) << "and back toward -x";
}

TEST_F(VehicleTest, BrakeStopsIt) {
    DriveUpTo(20);
    vc->throttleInput = 0;
    vc->brakeInput = 1;
    ASSERT_TRUE(TickUntil([&] { return std::fabs(speed()) < 0.2f; }, 5 * 50)) << "stops within 5 s";
    float z = car->transform()->position().z;
    Tick(50);
    EXPECT_NEAR(car->transform()->position().z, z, 0.1f) << "and stays stopped";
}

TEST_F(VehicleTest, NegativeThrottleReverses) {
    float z = car->transform()->position().z;
    vc->throttleInput = -1;
    Tick(3 * 50);
    EXPECT_LT(speed(), -3);
    EXPECT_LT(car->transform()->position().z, z - 3);
    // The speed is negative in reverse while maxReverseSpeed is a positive size, hence the minus
    // sign.
    EXPECT_GT(speed(), -vc->def.maxReverseSpeed - 0.5f);
}

TEST_F(VehicleTest, LandsStablyAfterAJump) {
    DriveUpTo(15);
    // Only the position changes here. The forward speed has to survive the jump, as the last check
    // wants more than 8 m/s after landing.
    car->transform()->SetPosition(car->transform()->position() + Vector3(0, 3, 0));
    rb->SetAngularVelocity({0.6f, 0, 0.4f}); // thrown a little off balance
    Tick(1);
    EXPECT_EQ(vc->GroundedWheelCount(), 0);
    Tick(2 * 50);
    EXPECT_EQ(vc->GroundedWheelCount(), 4);
    EXPECT_GT(car->transform()->up().y, 0.98f);
    EXPECT_GT(speed(), 8);
}

TEST_F(VehicleTest, WheelBumpHookHearsTheLanding) {
    int bumps = 0;
    vc->wheelBump = [&](Vector3, float strength) {
        EXPECT_GE(strength, 0);
        EXPECT_LE(strength, 1);
        ++bumps;
    };
    Tick(20);
    EXPECT_EQ(bumps, 0) << "quiet at rest";
    car->transform()->SetPosition({0, 2, 0});
    Tick(100);
    EXPECT_GE(bumps, 4);
    // The second landing has no expectation of its own; the steps just have to run through with no
    // hook set.
    vc->wheelBump = nullptr; // the showroom silences it
    car->transform()->SetPosition({0, 2, 0});
    Tick(100);
}

TEST_F(VehicleTest, KinematicBodyHoldsTheVehicleAndReleasesIt) {
    rb->SetIsKinematic(true);
    // The throttle is held through both halves, so the car drives off once the body is released,
    // without new input.
    vc->throttleInput = 1;
    Tick(50);
    EXPECT_NEAR(car->transform()->position().z, 0, 0.01f);
    rb->SetIsKinematic(false);
    Tick(100);
    EXPECT_GT(car->transform()->position().z, 2);
}

} // namespace
