// The vehicle's resources: hits, the blood-mask flash and damage numbers, the per-source
// rate limit, fuel burn, smoke and fire, crashes, kill zones, packs, skill messages, death.

#include "tests/game/vehicle/VehicleWorld.h"

#include "engine/anim/CameraShaker.h"
#include "engine/ui/FloatingNumber.h"
#include "engine/ui/Image.h"

#include <cmath>

namespace vehicle_test {
namespace {

// Runs a level-0 van against the static resources of Vehicle, with callbacks supplying the blood
// mask, the two number looks and the end of the run. Tests set the static values directly, cause a
// hit, a crash or an overlap, and compare what is left. Crash() feeds the collision handler
// without physics, while other tests let Tick do the work. Because health, fuel and ammo are
// static, a loop over cases has to reset what it measures.
class VehicleDamage : public VehicleWorld {
protected:
    ui::Image* mask = nullptr;
    ui::FloatingNumberTemplate small, big;
    bool finished = false;
    Vehicle* v = nullptr;

    void SetUp() override {
        // The record comes before MakeVehicle, as the vehicle takes its values from it while being
        // created.
        Record("Van", AllAt(0));
        v = MakeVehicle("Van");
        mask = GameObject::Create("Blood Mask")->AddComponent<ui::Image>();
        mask->color = Color(1, 0, 0, 0);
        // The two sizes are how Numbers() tells a small look from a big one.
        small.fontSize = 20;
        big.fontSize = 40;
        VehicleRunLink::isFinished = [this] { return finished; };
        VehicleRunLink::playerVehicle = [this] { return v; };
        VehicleRunLink::bloodMask = [this] { return mask; };
        VehicleRunLink::damageNumber = [this] { return &small; };
        VehicleRunLink::damageNumberBig = [this] { return &big; };
    }

    /// the floating numbers alive now, as (value, font size)
    std::vector<std::pair<double, int>> Numbers() {
        std::vector<std::pair<double, int>> out;
        for (auto* n : FindObjectsOfType<ui::FloatingNumber>()) out.push_back({n->value, n->look.fontSize});
        return out;
    }
    void ClearNumbers() {
        // Immediate, so the old numbers are gone when the next hit is counted without a tick in
        // between.
        for (auto* n : FindObjectsOfType<ui::FloatingNumber>()) DestroyImmediate(n->gameObject());
    }

    /// crash handler fed by hand: the body's velocity went from `before` to `after`
    void Crash(Vector3 before, Vector3 after, Collider* mine = nullptr, int otherLayer = 0) {
        // The handler compares this with the body's present velocity, so both are set by hand and
        // the difference is the strength of the crash.
        v->lastV = before;
        v->GetComponent<Rigidbody>()->SetVelocity(after);
        // One wall is reused between calls; just its layer changes.
        GameObject* wall = GameObject::Find("Wall");
        if (!wall) wall = GameObject::Create("Wall");
        wall->layer = otherLayer;
        Collision c;
        c.gameObject = wall;
        // The vehicle's own collider in the contact decides whether the blow hurts, so a test can
        // pass one in; otherwise it is the body.
        c.contacts.push_back({.point = {0, 1, 2}, .thisCollider = mine ? mine : body});
        v->OnCollisionEnter(c);
    }
};

// These are the van's values at level 0, and they must be in place without a tick. The static
// references have to point at the parts of this vehicle, since the static calls work through them.
TEST_F(VehicleDamage, CreationFillsTheResourcesAndReadiesTheSkill) {
    EXPECT_EQ(Vehicle::baseHealth, 150);
    EXPECT_EQ(Vehicle::health, 150);
    EXPECT_EQ(Vehicle::fuel, 200);
    EXPECT_EQ(Vehicle::ammo, 100);
    EXPECT_EQ(Vehicle::skillReady, 1);
    EXPECT_EQ(Vehicle::controller.get(), v->GetComponent<VehicleController>());
    EXPECT_EQ(Vehicle::skill.get(), skill);
    EXPECT_EQ(Vehicle::smoke.get(), v->_smoke.get());
}

// The flash is twice the share of full health lost, held between 0.2 and 1. With 600 health, 100
// gives 200 / 600 = 1/3, 30 gives 0.1 and is raised to 0.2, and 450 gives 1.5 and is cut to 1. A
// hit of 0.3 still costs 1.
TEST_F(VehicleDamage, HitsCostAtLeastOneAndShowTheirSizeInMaskAndNumber) {
    struct Case {
        float damage;
        float lost;
        float alpha; // the mask's flash, also its length in seconds
        int font;
    };
    // full health 600: the big number starts at 90
    for (const Case& c : {Case{0.3f, 1, 0.2f, 20}, Case{100, 100, 1.0f / 3.0f, 40}, Case{60, 60, 0.2f, 20},
                          Case{30, 30, 0.2f, 20}, Case{90, 90, 0.3f, 40}, Case{450, 450, 1, 40}}) {
        SCOPED_TRACE(c.damage);
        // Health is refilled for every case, as the hits add up to more than 600.
        Vehicle::baseHealth = Vehicle::health = 600;
        ClearNumbers();
        Vehicle::ApplyDamage(c.damage, Vector3(1, 2, 3));
        EXPECT_FLOAT_EQ(Vehicle::health, 600 - c.lost);
        EXPECT_NEAR(mask->color.a, c.alpha, 1e-5f);
        auto numbers = Numbers();
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>(numbers[0].first), c.lost);
        EXPECT_EQ(numbers[0].second, c.font);

        // the flash fades out over as many seconds as its strength
        int frames = static_cast<int>(std::lround(c.alpha / frameTime));
        Tick(frames - 2);
        EXPECT_GT(mask->color.a, 0) << "still fading";
        Tick(3);
        EXPECT_EQ(mask->color.a, 0);
    }
}

TEST_F(VehicleDamage, ANewHitRestartsTheFlashAndAFinishedRunTakesNone) {
    Vehicle::baseHealth = Vehicle::health = 600;
    // Costs the whole 600, so the flash starts at 1 and would run for a second. 40 frames later
    // 0.2 s of it is left when the small hit arrives.
    Vehicle::ApplyDamage(600);
    Tick(40);
    Vehicle::ApplyDamage(10);
    EXPECT_FLOAT_EQ(mask->color.a, 0.2f);
    Tick(12);
    EXPECT_EQ(mask->color.a, 0) << "the first, longer fade no longer runs";

    finished = true;
    float before = Vehicle::health;
    // The plain, tagged and positioned forms of ApplyDamage each have to respect the end of the
    // run.
    Vehicle::ApplyDamage(50);
    Vehicle::ApplyDamage(50, "explode");
    Vehicle::ApplyDamage(50, Vector3{});
    EXPECT_EQ(Vehicle::health, before);
}

TEST_F(VehicleDamage, PlainHitsShowAboveThePlayerVehicle) {
    Vehicle::baseHealth = Vehicle::health = 600;
    // No tick follows, so the van can't fall before the number is placed one metre above its
    // position.
    v->transform()->SetPosition({4, 1, 30});
    Vehicle::ApplyDamage(5);
    auto numbers = FindObjectsOfType<ui::FloatingNumber>();
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->worldPosition, Vector3(4, 2, 30));
}

// The wait runs from the latest call with the same tag. The calls at 0.15, 0.3 and 0.45 each come
// 0.15 s after the one before and do nothing; 0.7 is 0.25 s after and hurts; 0.9 is not more than
// 0.2 s after and does nothing. "boss" was last heard at 0.45, so it hurts at 0.9.
TEST_F(VehicleDamage, TaggedHitsHurtOnceUntilTheSourceHasBeenQuietFor0_2s) {
    Vehicle::baseHealth = Vehicle::health = 1000;
    struct Call {
        float time;
        const char* tag;
        bool hurts;
    };
    // every call restarts the wait, whether it hurt or not; tags count apart
    for (const Call& c : {Call{0, "explode", true}, Call{0.15f, "explode", false}, Call{0.3f, "explode", false},
                          Call{0.45f, "explode", false}, Call{0.45f, "boss", true}, Call{0.7f, "explode", true},
                          Call{0.9f, "explode", false}, Call{0.9f, "boss", true}}) {
        SCOPED_TRACE(testing::Message() << c.tag << " at " << c.time);
        // The clock is set by hand and never ticked, so the gaps are exactly those in the table.
        Time::time = c.time;
        float before = Vehicle::health;
        Vehicle::ApplyDamage(10, c.tag);
        EXPECT_EQ(before - Vehicle::health, c.hurts ? 10 : 0);
    }
}

// From a tank of 200, ten seconds leave 130 at full throttle, 165 at half and 200 at none; full
// reverse ends at 270, so fuel has no upper limit here.
TEST_F(VehicleDamage, FuelBurnsWithTheThrottleAndComesBackWhenReversing) {
    auto* vc = v->GetComponent<VehicleController>();
    for (float throttle : {1.0f, -1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(throttle);
        Vehicle::fuel = Vehicle::baseFuel;
        vc->throttleInput = throttle;
        Tick(500); // 10 s
        // 7 per second at full throttle; reversing adds, even beyond the full tank
        EXPECT_NEAR(Vehicle::fuel, Vehicle::baseFuel - throttle * 70, 0.05f);
    }
}

TEST_F(VehicleDamage, FuturePositionLooksOneSecondAheadAlongTheFacing) {
    v->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    v->GetComponent<Rigidbody>()->SetVelocity({0, 0, 5}); // sliding sideways still counts as speed
    Tick();
    // Facing +x while moving along +z separates the two inputs: direction comes from the rotation,
    // distance from the length of the velocity. Both are read after the tick, because the step
    // changes them.
    Vector3 expected = v->transform()->position() + Vector3(1, 0, 0) * v->GetComponent<Rigidbody>()->velocity().magnitude();
    EXPECT_NEAR((Vehicle::futurePosition - expected).magnitude(), 0, 1e-3f);
}

// Smoke starts at half of full health and fire at a fifth, both limits included: 100 and 40 out of
// 200. The cases at 102 and 42 sit just above them, and the last one shows both going out again
// after a repair.
TEST_F(VehicleDamage, SmokeAndFireFollowTheShareOfHealthBothWays) {
    GameObject* smoke = v->_smoke.get();
    GameObject* fire = v->_fire.get();
    struct Case {
        float health;
        bool smoke, fire;
    };
    Vehicle::baseHealth = 200;
    for (const Case& c : {Case{102, false, false}, Case{100, true, false}, Case{42, true, false},
                          Case{40, true, true}, Case{-5, true, true}, Case{120, false, false}}) {
        SCOPED_TRACE(c.health);
        Vehicle::health = c.health;
        Tick();
        EXPECT_EQ(smoke->activeSelf(), c.smoke);
        EXPECT_EQ(fire->activeSelf(), c.fire);
    }
}

// A crash costs ten times the change in velocity, once that change exceeds 0.1 m/s: 0.11 costs
// 1.1, while 0.1 costs nothing. Shaking starts higher, between 5.9 and 6.1.
TEST_F(VehicleDamage, CrashesHurtByTheVelocityChangeAboveTheThresholds) {
    GameObject* cam = GameObject::Create("Camera");
    auto* shaker = cam->AddComponent<CameraShaker>();
    struct Case {
        float change; // m/s
        float lost;
        bool shakes;
    };
    for (const Case& c : {Case{0.1f, 0, false}, Case{0.11f, 1.1f, false}, Case{5.9f, 59, false},
                          Case{6.1f, 61, true}}) {
        SCOPED_TRACE(c.change);
        Vehicle::baseHealth = Vehicle::health = 1000;
        // A shake left from an earlier case would be counted as this one's.
        shaker->StopAll();
        // Far in the past, so the anti-collision window is closed and can't swallow the crash.
        v->lastCollision = -10;
        Time::time = 5;
        Crash({0, 0, c.change}, {});
        EXPECT_NEAR(1000 - Vehicle::health, c.lost, 1e-3f);
        EXPECT_EQ(shaker->activeShakes() > 0, c.shakes);
        // a crash that did nothing leaves the anti-collision window alone
        EXPECT_EQ(v->lastCollision, c.lost > 0 ? 5.0f : -10.0f);
    }
}

// A change of 5 m/s costs 50. The window runs from the last crash that did damage: the ignored one
// at 1.03 must not restart it, or the crash at 1.06 would be just 0.03 s later and ignored as
// well.
TEST_F(VehicleDamage, CrashesRightAfterADamagingOneAndOnIgnoredLayersDoNothing) {
    Vehicle::baseHealth = Vehicle::health = 1000;
    v->lastCollision = -10;
    Time::time = 1;
    Crash({0, 0, 5}, {});
    EXPECT_FLOAT_EQ(Vehicle::health, 950);
    Time::time = 1.03f;
    Crash({0, 0, 5}, {});
    EXPECT_FLOAT_EQ(Vehicle::health, 950) << "0.03 s later: still in the window";
    Time::time = 1.06f;
    Crash({0, 0, 5}, {});
    EXPECT_FLOAT_EQ(Vehicle::health, 900) << "0.06 s later: hurts again";

    for (int layer : {Vehicle::kDeadBodyLayer, Vehicle::kNoCrashLayer}) {
        // A full second on, so the window can't be what stops the damage, which leaves the layer.
        Time::time += 1;
        Crash({0, 0, 5}, {}, nullptr, layer);
        EXPECT_FLOAT_EQ(Vehicle::health, 900) << "layer " << layer;
    }
}

TEST_F(VehicleDamage, ANoDamageColliderTakesTheBlowButStillShakes) {
    auto* shaker = GameObject::Create("Camera")->AddComponent<CameraShaker>();
    GameObject* skid = GameObject::Create("Skid", v->transform());
    skid->tag = "NoDamage";
    auto* plate = skid->AddComponent<BoxCollider>(Vector3(1, 0.1f, 3));
    Vehicle::baseHealth = Vehicle::health = 1000;
    Time::time = 3;
    // A landing at 8 m/s would cost 80 on the body and is strong enough to shake the camera. The
    // tag on the plate cancels just the damage.
    Crash({0, -8, 0}, {}, plate);
    EXPECT_EQ(Vehicle::health, 1000);
    EXPECT_GT(shaker->activeShakes(), 0);
}

TEST_F(VehicleDamage, AWallRammedAtSpeedHurtsThroughThePhysicsWorld) {
    Vehicle::baseHealth = Vehicle::health = 1000;
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 10});
    wall->AddComponent<BoxCollider>(Vector3(10, 4, 1));
    Tick(3); // past the anti-collision window of game time 0
    v->GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
    // The wall's near face is at z = 9.5, and 200 ticks give the van 4 s to reach it.
    ASSERT_TRUE(TickUntil([] { return Vehicle::health < 1000; }, 200));
    // about 5 m/s of change, times 10
    EXPECT_GT(1000 - Vehicle::health, 25);
    EXPECT_LT(1000 - Vehicle::health, 80);
}

// The reach and the body touch triggers separately, and only the body may set off a kill zone. The
// zone covers z from 2.5 to 6.5: the reach of 3 enters it from the start, the body not until it is
// moved to 4.
TEST_F(VehicleDamage, AKillZoneTheBodyEntersKillsAndTheWreckFreezesFiveSecondsLater) {
    Vehicle::baseHealth = Vehicle::health = 300;
    // the reach (radius 3) overlaps this zone; the body does not
    GameObject* zone = GameObject::Create("Under The Bridge");
    zone->tag = "Dead";
    zone->transform()->SetPosition({0, 1, 4.5f});
    zone->AddComponent<BoxCollider>(Vector3(6, 2, 4))->SetIsTrigger(true);
    Tick(5);
    EXPECT_EQ(Vehicle::health, 300) << "only the pick-up reach touches the zone";

    v->transform()->SetPosition({0, 1, 4});
    Tick();
    EXPECT_EQ(Vehicle::health, 0);
    // Health drops to 0 in the first tick; a second one is allowed for the vehicle to notice it
    // and die.
    Tick();
    EXPECT_TRUE(v->isDead);
    EXPECT_EQ(skillReceiver->dective, 1) << "the skill is stopped on death";
    auto* rb = v->GetComponent<Rigidbody>();
    // 240 ticks are 4.8 s, still too early; 20 more bring it to 5.2 s, past the five seconds.
    Tick(240);
    EXPECT_FALSE(rb->isKinematic());
    Tick(20);
    EXPECT_TRUE(rb->isKinematic());

    // a dead vehicle burns no fuel and keeps taking hits
    float fuel = Vehicle::fuel;
    v->GetComponent<VehicleController>()->throttleInput = 1;
    Tick(10);
    EXPECT_EQ(Vehicle::fuel, fuel);
    Vehicle::ApplyDamage(5);
    // Health is not held at 0 and may go negative on a wreck.
    EXPECT_EQ(Vehicle::health, -5);
    // Still one message: dying is handled once, even though later hits keep health below 0.
    EXPECT_EQ(skillReceiver->dective, 1);
}

TEST_F(VehicleDamage, APackInReachIsPulledOutOfTheSceneryTowardThePlayerVehicle) {
    GameObject* roadside = GameObject::Create("Road Piece");
    GameObject* pack = GameObject::Create("Fuel Pack", roadside->transform());
    pack->tag = "Supplement";
    // About 2.8 m from the origin on the ground plane, just inside the reach of 3.
    pack->transform()->SetPosition({2, 1, 2});
    pack->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);
    // A Receiver takes the place of a Supplement: it notes the call without flying, so the
    // position can be compared exactly.
    auto* r = pack->AddComponent<Receiver>();
    Tick();
    EXPECT_EQ(pack->layer, Vehicle::kCollectingLayer);
    // Leaving its parent must not move the pack, and the road piece can then go away without
    // taking the pack along.
    EXPECT_EQ(pack->transform()->parent(), nullptr);
    EXPECT_EQ(pack->transform()->position(), Vector3(2, 1, 2));
    EXPECT_EQ(r->followed, v->gameObject());
    // At least once, since a pack that stays within reach may be told again in later steps.
    EXPECT_GE(r->follows, 1);
}

// The messages go to the skill object and on to the variant in use. The receiver on "2" must stay
// at 0, otherwise two variants would act on one press.
TEST_F(VehicleDamage, SkillMessagesReachTheSkillAndItsShownVariantOnly) {
    Vehicle::ActiveSkill();
    Vehicle::DeactiveSkill();
    Vehicle::ActiveSkill();
    EXPECT_EQ(skillReceiver->active, 2);
    EXPECT_EQ(skillReceiver->dective, 1);
    // a level-0 vehicle shows the ordinary variant "1"
    auto* one = skill->transform()->Find("1")->gameObject()->GetComponent<Receiver>();
    auto* two = skill->transform()->Find("2")->gameObject()->GetComponent<Receiver>();
    EXPECT_EQ(one->active, 2);
    EXPECT_EQ(two->active, 0);

    // The static reference can be empty, and a press must then return without reaching the old
    // receiver.
    Vehicle::skill = nullptr;
    Vehicle::ActiveSkill(); // no skill: nothing to send to
    EXPECT_EQ(skillReceiver->active, 2);
}

} // namespace
} // namespace vehicle_test
