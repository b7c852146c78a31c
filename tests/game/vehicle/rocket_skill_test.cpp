// The rocket skill on the Pickup: readiness and its pauses, the volley's cost and speed,
// and rockets that turn into blasts where they hit.

#include "content/vehicles/Vehicles.h"
#include "game/enemies/Explode.h"
#include "game/vehicle/RocketSkill.h"
#include "game/vehicle/ShootingControl.h"
#include "tests/game/vehicle/VehicleWorld.h"

namespace vehicle_test {
namespace {

using game::RocketSkill;
using game::ShootingControl;

// Puts a real Pickup, built from its registered template, on a long road and drives the rocket
// skill of its first variant. Readiness and ammunition are static fields of Vehicle and the aim
// point is static in ShootingControl, so tests write them directly before calling ActiveSkill.
// Set-up lets the car settle for 30 frames, then looks up the skill and aims 30 m ahead, far
// enough from the launcher for readiness to grow.
class Rockets : public VehicleWorld {
protected:
    GameObject* pickup = nullptr;
    Vehicle* vehicle = nullptr;
    RocketSkill* skill = nullptr;

    void SetUp() override {
        if (!Resources::IsTemplate("Vehicles/Pickup")) content::RegisterVehicles();
        GameObject* road = GameObject::Create("Road");
        road->transform()->SetPosition({0, -0.5f, 0});
        road->AddComponent<BoxCollider>(Vector3(400, 1, 4000));
        Vehicle* templ = Resources::Load<Vehicle>("Vehicles/Pickup");
        ASSERT_NE(templ, nullptr);
        // The record has to exist before Instantiate, because the car chooses the modules it shows
        // from the recorded attribute levels.
        Record("Pickup", {}).attributeList = templ->nowAttributeList;
        pickup = Instantiate(templ->gameObject(), Vector3(0, 1.2f, 0), Quaternion::identity());
        vehicle = pickup->GetComponent<Vehicle>();
        VehicleRunLink::playerVehicle = [this] { return vehicle; };
        Tick(30);
        skill = pickup->transform()->Find("ModuleList/Skill/1")->gameObject()->GetComponent<RocketSkill>();
        ASSERT_NE(skill, nullptr);
        ShootingControl::point = pickup->transform()->position() + Vector3(0, 0, 30);
    }
    // Runs even when a test returns early, so a time scale of 0 cannot freeze the frames of the
    // next test.
    void TearDown() override { Time::timeScale = 1; }
};

TEST_F(Rockets, ReadinessGrowsOverTheCooldownButNotWhilePausedOrAimedAtTheLauncher) {
    skill->cooldown = 10;
    Vehicle::skillReady = 0;
    Tick(250); // 5 s
    EXPECT_NEAR(Vehicle::skillReady, 0.5f, 0.01f);
    Time::timeScale = 0;
    Tick(100);
    EXPECT_NEAR(Vehicle::skillReady, 0.5f, 0.01f) << "a paused run does not recharge";
    Time::timeScale = 1;

    struct Case {
        float distance;
        bool grows;
    };
    // The limit lies at about 3 m from the barrel. Each case places the point relative to the
    // barrel, so the car's own position does not matter.
    for (const Case& c : {Case{2, false}, Case{3.01f, true}}) {
        SCOPED_TRACE(c.distance);
        ShootingControl::point = skill->barrel->transform()->position() + Vector3(c.distance, 0, 0);
        const float before = Vehicle::skillReady;
        Tick();
        EXPECT_EQ(Vehicle::skillReady > before, c.grows);
    }
    ShootingControl::point = skill->barrel->transform()->position() + Vector3(0, 0, 30);
    // 300 frames add 6 s of a 10 s cooldown. From just over 0.5 that would reach about 1.1, so the
    // exact 1 below shows the clamp.
    Tick(300);
    EXPECT_EQ(Vehicle::skillReady, 1) << "clamped at ready";
}

TEST_F(Rockets, AVolleyNeedsReadinessAndAmmunitionAndLeavesAtLauncherPlusVehicleSpeed) {
    const float configured = skill->defaultRocketSpeed;
    EXPECT_GT(configured, 0);
    Vehicle::skillReady = 1;
    // One round short of the volley's cost. The refused volley must also leave readiness at 1, so
    // the player does not lose the charge.
    Vehicle::ammo = static_cast<float>(skill->ammo - 1);
    Vehicle::ActiveSkill();
    EXPECT_FALSE(skill->rocketPs->isEmitting()) << "too little ammunition: nothing";
    EXPECT_EQ(Vehicle::skillReady, 1);

    Vehicle::ammo = 500;
    Vehicle::skillReady = 0.99f;
    // With a cooldown of a million seconds, the frames ticked later add practically nothing to
    // readiness.
    skill->cooldown = 1e6f;
    Vehicle::ActiveSkill();
    EXPECT_FALSE(skill->rocketPs->isEmitting()) << "not ready: nothing";
    EXPECT_EQ(Vehicle::ammo, 500);

    Vehicle::skillReady = 1;
    pickup->GetComponent<Rigidbody>()->SetVelocity({0, 0, 20});
    Vehicle::ActiveSkill();
    EXPECT_TRUE(skill->rocketPs->isEmitting());
    EXPECT_NEAR(skill->rocketPs->main.startSpeed.constant, configured + 20, 0.01f);
    EXPECT_EQ(Vehicle::ammo, 500 - skill->ammo);
    EXPECT_EQ(Vehicle::skillReady, 0);
    // Half a second is 25 frames. Frame 24 must still emit and frame 27 must not, which leaves a
    // small margin on both sides.
    Tick(24); // 0.48 s
    EXPECT_TRUE(skill->rocketPs->isEmitting());
    Tick(3);
    EXPECT_FALSE(skill->rocketPs->isEmitting()) << "the volley lasts half a second";

    // the next volley, from standstill, uses the configured speed again
    pickup->GetComponent<Rigidbody>()->SetVelocity({});
    Vehicle::skillReady = 1;
    Vehicle::ActiveSkill();
    // The start speed has to be worked out from defaultRocketSpeed for each volley. Adding to the
    // last value instead would keep the 20 of the moving car.
    EXPECT_NEAR(skill->rocketPs->main.startSpeed.constant, configured, 0.01f);
}

TEST_F(Rockets, RocketsThatHitAWallBurstIntoBlastsAtTheWall) {
    GameObject* wall = GameObject::Create("Wall");
    // The wall is 1 m thick and centred 15 m ahead, so its near face, where rockets should burst,
    // lies 14.5 m ahead.
    wall->transform()->SetPosition(pickup->transform()->position() + Vector3(0, 0, 15));
    wall->AddComponent<BoxCollider>(Vector3(30, 10, 1));
    Vehicle::skillReady = 1;
    Vehicle::ammo = 500;
    Vehicle::ActiveSkill();
    int blasts = 0;
    // The huge start value lets the first blast replace it. If no blast exists it stays, and the
    // distance check fails as well.
    float nearestZ = 1e9f;
    Tick(60);
    for (auto* e : FindObjectsOfType<game::Explode>()) {
        ++blasts;
        nearestZ = std::min(nearestZ, e->transform()->position().z);
    }
    EXPECT_GE(blasts, 6) << "most of the volley reached the wall";
    EXPECT_NEAR(nearestZ, wall->transform()->position().z - 0.5f, 0.6f) << "each blast sits at its rocket's hit";
}

} // namespace
} // namespace vehicle_test
