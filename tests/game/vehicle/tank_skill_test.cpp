// The Bulldog's cannon: the turret's quarter turn and its motor, the shell's blast where
// the barrel points, the dry click, and the machine gun riding on the turret.

#include "content/vehicles/Vehicles.h"
#include "game/audio/AudioBox.h"
#include "game/enemies/Explode.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/TankSkill.h"
#include "tests/game/vehicle/VehicleWorld.h"

#include "engine/audio/Audio.h"

#include <cmath>

namespace vehicle_test {
namespace {

using game::ShootingControl;
using game::TankSkill;

// Puts the real Bulldog template on a flat road and lets it settle, then hands the tests its
// cannon as `tank`. A test moves the static ShootingControl::point, ticks while the turret
// follows, and fires through Vehicle::ActiveSkill. The dry click is counted in the `clicks` pool,
// which "click/x" leads to.
class Tank : public VehicleWorld {
protected:
    GameObject* car = nullptr;
    Vehicle* vehicle = nullptr;
    TankSkill* tank = nullptr;
    game::AudioPool* clicks = nullptr;

    void SetUp() override {
        // A static setting that outlives the test, so TearDown puts it back to Auto.
        AudioSettings::backend = AudioSettings::Backend::Null;
        // Registered templates can still be there from an earlier test, so registration is skipped
        // when the Bulldog is known.
        if (!Resources::IsTemplate("Vehicles/Bulldog")) content::RegisterVehicles();
        Resources::Register("Test/Source", [] {
            auto* g = GameObject::Create("Source");
            g->AddComponent<AudioSource>()->playOnAwake = false;
            return g;
        });
        auto* box = GameObject::Create("AudioBox")->AddComponent<game::AudioBox>();
        clicks = GameObject::Create("click", box->transform())->AddComponent<game::AudioPool>();
        clicks->audioSourceTemplate = Resources::Load<AudioSource>("Test/Source");
        clicks->maxSpawn = 50;
        game::AudioAssetGroup group{.name = "x"};
        // 30 s of samples at 8000 Hz: longer than the test that counts clicks, so a source can't
        // finish before it is counted.
        group.clipList.push_back(AudioClip::Create("click", 1, 8000, std::vector<float>(8000 * 30, 0.2f)));
        box->assetPoolList.push_back(
            {clicks, {std::make_shared<game::AudioAsset>(game::AudioAsset{.name = "click", .groupList = {group}})}});

        GameObject* road = GameObject::Create("Road");
        // The slab is 1 high and centred at -0.5, which puts the road surface at y = 0.
        road->transform()->SetPosition({0, -0.5f, 0});
        road->AddComponent<BoxCollider>(Vector3(400, 1, 4000));
        Vehicle* templ = Resources::Load<Vehicle>("Vehicles/Bulldog");
        ASSERT_NE(templ, nullptr);
        Record("Bulldog", {}).attributeList = templ->nowAttributeList;
        car = Instantiate(templ->gameObject(), Vector3(0, 1.2f, 0), Quaternion::identity());
        vehicle = car->GetComponent<Vehicle>();
        VehicleRunLink::playerVehicle = [this] { return vehicle; };
        // Straight ahead of the car, so the turret has no turn to make while the car settles and
        // starts the tests facing forward.
        ShootingControl::point = car->transform()->position() + Vector3(0, 0.5f, 40);
        // One second for the drop from 1.2 onto the road; the positions the tests measure from are
        // taken after it.
        Tick(50);
        tank = car->transform()->Find("ModuleList/Skill/1")->gameObject()->GetComponent<TankSkill>();
        ASSERT_NE(tank, nullptr);
        tank->triggerAudioLocator = "click/x";
    }
    void TearDown() override { AudioSettings::backend = AudioSettings::Backend::Auto; }
};

// A quarter turn in 3 s is 30 degrees per second. After 2.7 s about 9 degrees remain, outside the
// last five, so the motor is still at full volume; 0.4 s more is enough for the rest.
TEST_F(Tank, TheTurretTakesThreeSecondsForAQuarterTurnWithItsMotorOnTillTheLastFiveDegrees) {
    const Vector3 at = tank->transform()->position();
    ShootingControl::point = at + Vector3(40, 0, 0); // square to the right
    Tick();
    EXPECT_FLOAT_EQ(tank->turretAudioSource->volume, 1);
    Tick(50 * 2.7f); // 2.7 s: 81 degrees
    EXPECT_FLOAT_EQ(tank->turretAudioSource->volume, 1) << "still 9 degrees off";
    Tick(50 * 0.4f);
    // Measured against the car, whose own heading may have shifted a little on landing.
    float yaw = tank->turret->transform()->eulerAngles().y - car->transform()->eulerAngles().y;
    // Euler angles wrap, so the difference may come out as -270; adding 360 before fmod turns that
    // into 90.
    yaw = std::fmod(yaw + 360, 360);
    EXPECT_NEAR(yaw, 90, 1.5f);
    EXPECT_LT(tank->turretAudioSource->volume, 0.3f) << "on target: the motor falls silent";
    EXPECT_NEAR(tank->turret->transform()->localEulerAngles().x, 0, 0.01f) << "a turn about the vertical only";
}

TEST_F(Tank, AShellBlastsWhereTheBarrelPointsAndADryTriggerOnlyClicks) {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition(car->transform()->position() + Vector3(0, 0, 25));
    wall->AddComponent<BoxCollider>(Vector3(30, 10, 1));
    // The wall is 1 thick, so half a metre back from its centre is the face toward the car.
    ShootingControl::point = wall->transform()->position() + Vector3(0, 0.5f, -0.5f);
    Tick(20);

    Vehicle::skillReady = 1;
    // Too little for one shell, while readiness is full: the refusal can only come from the ammo,
    // and it must leave both values as they were.
    Vehicle::ammo = 40;
    Vehicle::ActiveSkill();
    EXPECT_EQ(clicks->audioSourceList.size(), 1u) << "the dry click";
    EXPECT_EQ(Vehicle::ammo, 40);
    EXPECT_EQ(Vehicle::skillReady, 1);
    EXPECT_TRUE(FindObjectsOfType<game::Explode>().empty()) << "no shell";

    Vehicle::ammo = 200;
    Vehicle::ActiveSkill();
    // No tick since the trigger: the blast appears within the ActiveSkill call, at the near face
    // of the wall.
    auto blasts = FindObjectsOfType<game::Explode>();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_NEAR(blasts[0]->transform()->position().z, wall->transform()->position().z - 0.5f, 0.05f);
    EXPECT_EQ(Vehicle::ammo, 200 - tank->ammo);
    EXPECT_EQ(Vehicle::skillReady, 0);
    EXPECT_EQ(clicks->audioSourceList.size(), 1u);
    // The push shows in the velocity after a physics step. The barrel points along +z, so recoil
    // is negative z.
    Tick();
    EXPECT_LT(car->GetComponent<Rigidbody>()->velocity().z, -0.1f) << "the recoil pushes it back";

    // Ammo is plentiful here and readiness was spent one tick ago, so this press fails for another
    // reason than the dry one and stays silent.
    Vehicle::ActiveSkill();
    EXPECT_EQ(FindObjectsOfType<game::Explode>().size(), 1u) << "not ready again yet: no second shell";
    EXPECT_EQ(clicks->audioSourceList.size(), 1u) << "and no click either";
}

TEST_F(Tank, TheMachineGunRidesOnTheTurret) {
    ASSERT_TRUE(tank->gunObject);
    EXPECT_EQ(tank->gunObject->name, "0");
    // About 83 degrees to the left, nearly 3 s of turning; the 200 ticks give it 4 s.
    ShootingControl::point = tank->transform()->position() + Vector3(-40, 0, 5);
    Tick(200);
    // Compared in world space after the turn: a gun fixed to the hull would have stayed behind
    // while gunPoint swung round.
    EXPECT_LT(Vector3::Distance(tank->gunObject->transform()->position(), tank->gunPoint->transform()->position()),
              0.05f);
}

} // namespace
} // namespace vehicle_test
