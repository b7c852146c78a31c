// The gun: fire rate, ammunition, the shot ray, trails, impact effects and damage.

#include "game/enemies/Character.h"
#include "game/vehicle/DynamicCrosshair.h"
#include "game/vehicle/ShootingControl.h"
#include "tests/game/vehicle/GunWorld.h"

#include <cmath>

namespace vehicle_test {
namespace {

// Fires a gun frame by frame in a small scene and compares what it leaves behind: shots,
// ammunition, clicks, tagged effect objects, trails and damage messages. A test usually builds the
// gun with MakeGun, ticks once, sets isTriggered by hand and ticks again, so the shot belongs to a
// known frame. Ammunition and the run state are static, shared with the vehicle code, which is why
// tests set them explicitly and compare counters before and after instead of expecting totals.
class GunTest : public GunWorld {};

// 300 shots per minute give a period of 0.2 s, which is 10 frames of 0.02 s. The gap has to exceed
// the period by less than one and a half frames: 0.22 s passes, 0.24 s does not.
TEST_F(GunTest, AHeldTriggerFiresAtIntervalsJustOverThePeriodAndStopsTheFireBetweenShots) {
    MakeGun({0, 1, 0}, 300);
    Wall("Timber Wall", 20.1f);
    Tick();
    gun->isTriggered = true;
    std::vector<float> shotTimes;
    int fireLeftOn = 0;
    for (int frame = 0; frame < 80; ++frame) {
        // Comparing the counter across a single Tick tells whether this very frame fired. Only
        // frames without a shot may then look at the muzzle fire, since a firing frame is allowed
        // to emit.
        const int before = gun->shotsFired;
        Tick();
        if (gun->shotsFired != before) shotTimes.push_back(Time::time);
        else if (gun->fire->isEmitting()) ++fireLeftOn;
    }
    // Without this bound a gun that fired once would pass, because the loop below would have no
    // gap to measure. Five shots guarantee at least four gaps.
    ASSERT_GE(shotTimes.size(), 5u);
    for (size_t i = 1; i < shotTimes.size(); ++i) {
        const float gap = shotTimes[i] - shotTimes[i - 1];
        EXPECT_GT(gap, 0.2f);
        EXPECT_LT(gap, 0.2f + 1.5f * frameTime);
    }
    EXPECT_EQ(fireLeftOn, 0) << "the muzzle fire stops on every frame without a shot";
    EXPECT_EQ(Vehicle::ammo, 100 - gun->shotsFired);
    EXPECT_EQ(Fired(), gun->shotsFired);
    EXPECT_EQ(gun->hits, 0) << "a wall has no receiver";
}

TEST_F(GunTest, LowAmmunitionClicksWithTheShotAndAnEmptyGunOnlyClicks) {
    // one shot each: below a quarter of the full ammunition the shot also clicks
    struct Case {
        float ammo;
        bool clicks;
    };
    MakeGun();
    // 24.9 and 25 bracket a quarter of the full 100. At 25 the shot leaves 24 and still must not
    // click, so the amount before the shot decides.
    for (const Case c : {Case{20, true}, Case{24.9f, true}, Case{25, false}, Case{100, false}}) {
        SCOPED_TRACE(c.ammo);
        Vehicle::ammo = c.ammo;
        const int clicks = Clicks(), shots = gun->shotsFired;
        gun->isTriggered = true;
        Tick();
        gun->isTriggered = false;
        // The period at 600 per minute is 0.1 s, or 5 frames. Six idle frames make sure the next
        // case may fire on its first triggered frame.
        Tick(6);
        EXPECT_EQ(gun->shotsFired, shots + 1);
        EXPECT_EQ(Clicks() - clicks, c.clicks ? 1 : 0);
    }

    // With a wall in front, a ray from the empty gun would leave a Wood effect, so the zero count
    // below proves that no shot was cast and not merely that nothing was hit.
    Wall("Timber Wall", 10.1f);
    Vehicle::ammo = 0;
    gun->deviation = 3;
    const int clicks = Clicks(), fired = Fired(), shots = gun->shotsFired;
    gun->isTriggered = true;
    Tick(30);
    EXPECT_EQ(gun->shotsFired, shots);
    EXPECT_EQ(Vehicle::ammo, 0);
    EXPECT_EQ(Fired(), fired);
    EXPECT_EQ(Tagged("Wood"), 0);
    EXPECT_GE(Clicks() - clicks, 5) << "one click per shot interval: 0.6 s at 600 per minute";
    EXPECT_LE(Clicks() - clicks, 6);
    // the frames that clicked kept the spread; the others decayed it
    EXPECT_GT(gun->deviation, 3 * std::pow(1 - frameTime, 30.0f) + 0.01f);
    // Decay in all 30 frames would leave 3 * 0.98^30, about 1.64. With five clicking frames
    // exempt, 25 decays leave about 1.81, which lies between the two bounds.
    EXPECT_LT(gun->deviation, 3);
}

TEST_F(GunTest, ATrailIsDrawnOnlyBeyondFiveMetresFromARandomPointOfTheFirstSeventyPercent) {
    struct Case {
        float distance;
        bool trail;
    };
    // The two distances lie either side of the five metre limit. Both still have to produce the
    // impact effect and the recoil.
    for (const Case c : {Case{4, false}, Case{6, true}}) {
        SCOPED_TRACE(c.distance);
        MakeGun({0, 1, 0});
        // The wall's near face lies 0.1 m before its centre, so adding 0.1 puts the hit exactly at
        // c.distance.
        GameObject* wall = Wall("Wooden Fence", c.distance + 0.1f);
        Tick();
        gun->isTriggered = true;
        Tick();
        gun->isTriggered = false;
        ASSERT_EQ(gun->shotsFired, 1);
        EXPECT_EQ(Tagged("Wood"), 1) << "the impact shows at any distance";
        EXPECT_FLOAT_EQ(gun->deviation, (0.2f + 0.5f) * (1 - frameTime)) << "the floor, the recoil, one frame's decay";
        auto trails = GameObject::FindGameObjectsWithTag("Trail");
        ASSERT_EQ(trails.size(), c.trail ? 1u : 0u);
        if (c.trail) {
            auto* line = trails[0]->GetComponent<LineRenderer>();
            const Vector3 muzzle = gun->muzzle->transform()->position();
            const Vector3 start = line->GetPosition(0), end = line->GetPosition(1);
            EXPECT_NEAR(end.z, c.distance, 1e-3f);
            // At 6 m the trail may start up to 4.2 m from the muzzle. The start is random, so only
            // this upper limit can be checked, while the end is fixed at the hit.
            EXPECT_LE(Vector3::Distance(start, muzzle), 0.7f * c.distance + 1e-3f);
            Tick(4);
            EXPECT_EQ(Tagged("Trail"), 0) << "the trail lasts a few hundredths of a second";
        }
        // Both cases run in one world. The wall, the gun and the Wood effects have to go before
        // the next round, or its count of exactly one effect would include the old one.
        Destroy(wall);
        Destroy(gun->gameObject());
        for (GameObject* fx : GameObject::FindGameObjectsWithTag("Wood")) Destroy(fx);
        Tick();
    }
}

TEST_F(GunTest, AShotThatHitsNothingLeavesNoTrailNoRecoilAndNoEffect) {
    MakeGun();
    Tick();
    // Starts on the floor value, so a recoil would show at once: 0.2 + 0.5, decayed for one frame,
    // would read 0.686.
    gun->deviation = 0.2f;
    gun->isTriggered = true;
    Tick();
    EXPECT_EQ(gun->shotsFired, 1);
    EXPECT_EQ(Tagged("Trail") + Tagged("Wood") + Tagged("Metal") + Tagged("Dust"), 0);
    EXPECT_FLOAT_EQ(gun->deviation, 0.2f) << "no hit, no recoil: the floor holds";
}

TEST_F(GunTest, TheFirstListedPatternFoundAnywhereInTheNameIgnoringCasePicksTheEffect) {
    MakeGun();
    struct Case {
        const char* name;
        const char* effect; // null: none
    } cases[] = {
        {"RUSTY METAL Sign", "Metal"},
        {"Steel and timber shed", "Wood"}, // matches both: the first entry wins
        {"Oak_Timber", "Wood"},
        {"Road piece", "Dust"},
        {"Grass", nullptr},
    };
    // EffectFor is asked directly here, without a shot. The list order matters for a name that
    // matches two patterns, and a name without a match yields null.
    for (const Case& c : cases) {
        const game::Gun::HitEffect* e = gun->EffectFor(c.name);
        if (!c.effect) {
            EXPECT_EQ(e, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->vfx->name, c.effect) << c.name;
    }

    // through a shot: the effect and its sound at the hit point; none for an empty locator
    Wall("steel shutter", 10.1f);
    Tick();
    gun->isTriggered = true;
    Tick();
    gun->isTriggered = false;
    // Stops the test if the shot left no effect, because the lines below dereference the object
    // found by its tag.
    ASSERT_EQ(Tagged("Metal"), 1);
    GameObject* fx = GameObject::FindWithTag("Metal");
    EXPECT_NEAR(fx->transform()->position().z, 10, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(fx->transform()->forward(), Vector3::forward()), 0, 1) << "looking along the shot";
    EXPECT_EQ(HitSounds(), 1);
}

TEST_F(GunTest, AStruckPartPassesItsShareOfTheDamageUpAndFlashesTheCrosshairOnlyForALiveBody) {
    // a body with one bone: the receiver doubles the damage, the body is told
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition({0, 1, 10});
    // The log sits on the body while the collider and the receiver sit on the bone, so an entry
    // proves that the damage travelled up the hierarchy.
    auto* log = body->AddComponent<DamageLog>();
    auto* character = body->AddComponent<game::Character>();
    GameObject* bone = GameObject::Create("Chest", body->transform());
    bone->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);
    auto* part = bone->AddComponent<game::BodyPart>();
    part->character = character;
    bone->AddComponent<game::HitReceiver>()->damageRatio = 2;

    GameObject* hud = GameObject::Create("Aim");
    auto* control = hud->AddComponent<game::ShootingControl>();
    auto* crosshair = GameObject::Create("Crosshair")->AddComponent<game::DynamicCrosshair>();
    control->crosshair = crosshair;
    MakeGun();
    // The receiver's ratio of 2 turns these 10 points into the 20 expected in the body's log.
    gun->damage = 10;
    gun->hitForce = 10;
    Tick();
    // Drops the control's delayed gun search. Finding no gun after half a second, it would
    // deactivate this object, and the test later runs 30 frames, or 0.6 s.
    control->CancelInvoke();

    // Far above the 20 points of the shot, so the body counts as alive when the crosshair is asked
    // to flash.
    character->health = 1000;
    gun->isTriggered = true;
    Tick();
    gun->isTriggered = false;
    ASSERT_EQ(log->received.size(), 1u);
    EXPECT_FLOAT_EQ(log->received[0], 20);
    EXPECT_EQ(gun->hits, 1);
    EXPECT_EQ(crosshair->Color(), crosshair->hitColor);

    // a dead body takes the shot but does not flash
    Tick(30);
    EXPECT_EQ(crosshair->Color(), crosshair->defaultColor) << "the flash faded";
    character->health = 0;
    gun->isTriggered = true;
    Tick();
    EXPECT_EQ(log->received.size(), 2u);
    // Read straight after the firing frame, the same moment at which the live body showed
    // hitColor, so a flash could not have faded yet.
    EXPECT_EQ(crosshair->Color(), crosshair->defaultColor);
}

TEST_F(GunTest, ABodysCarrierCapsuleLetsShotsThroughToItsBonesButOtherTriggersDoNot) {
    // the capsule of a living body (its layer, no receiver) and a plain trigger stand in
    // front of a bone; only the bone stops the shot
    GameObject* carrier = GameObject::Create("Zombie");
    carrier->layer = game::Character::kAliveLayer;
    carrier->transform()->SetPosition({0, 1, 8});
    // Along z the ray meets the zone at 4, this capsule at about 7 and the head at 7.7. The two
    // nearer colliders must be passed over for the bone to be hit.
    carrier->AddComponent<CapsuleCollider>(1.0f, 3.0f, 1);
    GameObject* zone = GameObject::Create("Pick-up zone");
    zone->transform()->SetPosition({0, 1, 5});
    zone->AddComponent<SphereCollider>(1.0f)->SetIsTrigger(true);
    GameObject* bone = GameObject::Create("Head", carrier->transform());
    bone->layer = game::Character::kAliveLayer;
    bone->AddComponent<SphereCollider>(0.3f)->SetIsTrigger(true);
    bone->AddComponent<game::HitReceiver>();
    auto* log = carrier->AddComponent<DamageLog>();
    Tick();

    RaycastHit hit;
    ASSERT_TRUE(game::Gun::ShotRaycast({0, 1, 0}, Vector3::forward(), hit, 100, ~0));
    EXPECT_EQ(hit.collider->gameObject(), bone);
    // Masking out the alive layer removes the carrier and the bone together, leaving only the
    // pick-up zone on the ray.
    EXPECT_FALSE(game::Gun::ShotRaycast({0, 1, 0}, Vector3::forward(), hit, 100, ~(1 << game::Character::kAliveLayer)))
        << "the trigger alone stops nothing";
    // The same scene again through a real gun: one entry in the carrier's log shows that the shot
    // went through the capsule and that the bone reported it upwards.
    MakeGun();
    gun->isTriggered = true;
    Tick();
    EXPECT_EQ(log->received.size(), 1u);
}

TEST_F(GunTest, AFinishedOrLostRunSilencesTheGun) {
    for (bool finished : {true, false}) {
        MakeGun();
        Tick();
        // Each round sets exactly one of the two conditions, so either must silence the gun
        // without the other.
        VehicleRunLink::isFinished = [finished] { return finished; };
        VehicleRunLink::isGameover = [finished] { return !finished; };
        gun->isTriggered = true;
        // The fire is started by hand, because a gun that merely never starts it would otherwise
        // pass the check that it is off.
        gun->fire->Play();
        Tick(10);
        EXPECT_EQ(gun->shotsFired, 0);
        EXPECT_FALSE(gun->isTriggered);
        EXPECT_FALSE(gun->fire->isEmitting());
        // The links are static and would carry this round's end state into the next gun and into
        // later tests.
        VehicleRunLink::Reset();
        Destroy(gun->gameObject());
        Tick();
    }
}

} // namespace
} // namespace vehicle_test
