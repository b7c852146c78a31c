// The boss helicopter: its hit rules (one hit per 0.1 s, the first zero only breaks it
// off, later zeros kill only in a rocket pass), the reward and the wreck, its damage
// effects, its gun, and a whole fight against a shooter that fires while the lock-on
// point is offered.

#include "tests/game/enemies/ZombieWorld.h"

#include "content/effects/GunEffects.h"
#include "game/enemies/BossGun.h"
#include "game/enemies/BossHelicopter.h"
#include "game/enemies/HazardTally.h"
#include "game/run/GameProfile.h"
#include "game/vehicle/Gun.h"
#include "game/vehicle/HitReceiver.h"

#include "engine/render/Light.h"
#include "engine/render/effects/ParticleSystem.h"

#include <cmath>

using namespace engine;
using game::BossGun;
using game::BossHelicopter;
using game::GameController;
using game::HitReceiver;
using game::Vehicle;
using zombie_test::ZombieWorld;

namespace {

// Puts the boss helicopter and its gun against the test vehicle and checks health, flags, pass
// counters and the run's static totals. Deploy makes a boss of known health, Run moves game time
// on while the car drives, and damage goes in through ApplyDamage or, in the whole fight, through
// the hull's receiver. Tests of one rule force an animator state with Play and then run a little;
// the two long tests let the boss fly its own passes. BossGunWorld needs no helicopter: it wakes a
// single gun and counts its shots and hits.
class BossWorld : public ZombieWorld {
protected:
    game::GameProfile profile;

    BossWorld() {
        if (!Resources::IsTemplate("Effects/BulletTrail")) content::effects::RegisterGunEffects();
        profile.bossReward = 200;
        // Points at this fixture's own member, so it must not be used once the test is over. Set
        // here because the base constructor has already reset the statics.
        GameController::gameProfile = &profile;
    }

    /// the template's boss, with 100 health before it first runs
    BossHelicopter* Deploy() {
        GameObject* templ = Resources::LoadObject("Enemies/Boss");
        BossHelicopter* boss = Instantiate(templ->GetComponent<BossHelicopter>(), Vector3{0, 100, 0}, Quaternion::identity());
        // The smoke and fire limits are shares of this 100, so it has to be set before the first
        // frame and not later.
        boss->health = 100;
        return boss;
    }
    /// game seconds, the car driving on at `speed` m/s
    void Run(float seconds, float speed = 10) {
        // Rounded, not cut off: 0.2 / 0.02 may come out just under 10 in floats, and a plain cast
        // would then lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / frameTime));
        for (int i = 0; i < frames; ++i) {
            // Set again before each frame, so that contacts or drag in the last step cannot slow
            // the car the boss has to follow.
            car->SetVelocity({0, 0, speed});
            Tick();
        }
    }
    static bool InRocketPass(const BossHelicopter* boss) { return boss->InRocketPass(); }
    static int Count(std::string_view name) {
        int n = 0;
        // Counts only systems on the object with this very name, so child systems with other names
        // do not add to the number. Copies carry the "(Clone)" ending.
        for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>()) n += ps->gameObject()->name == name;
        return n;
    }
};

TEST_F(BossWorld, FourHitsOfThirtyHoldItAtOneAndTheNextPassIsARocketPass) {
    Ref<BossHelicopter> boss = Deploy();
    Run(0.5f);
    // Health goes 100, 70, 40, 10, and the fourth hit would bring it to -20 but is held at 1. The
    // 0.2 s between hits keeps each one clear of the 0.1 s limit.
    for (int i = 0; i < 4; ++i) {
        boss->ApplyDamage(30);
        Run(0.2f);
    }
    EXPECT_FLOAT_EQ(boss->health, 1);
    EXPECT_TRUE(boss->finalAttack);
    EXPECT_FALSE(boss->isDead);
    // While one state blends into another the new one is still the next state, so either place
    // counts as having left.
    EXPECT_TRUE(boss->animator->GetCurrentAnimatorStateInfo(0).IsName("BossHelicopterLeave") ||
                boss->animator->GetNextAnimatorStateInfo(0).IsName("BossHelicopterLeave"))
        << "it breaks off at once";
    const int rocketsBefore = boss->rocketPasses;
    // Stops at whichever pass starts first; a second gun pass ends the wait too, so a wrong choice
    // shows up in the checks below and not as a timeout.
    ASSERT_TRUE(TickUntil([&] { return boss->rocketPasses > rocketsBefore || boss->gunPasses > 1; }, 60 * 8));
    EXPECT_EQ(boss->rocketPasses, rocketsBefore + 1) << "the final phase comes back in a rocket pass";
    EXPECT_EQ(boss->gunPasses, 1);
}

TEST_F(BossWorld, InTheFinalPhaseOnlyAHitDuringTheRocketPassKills) {
    Ref<BossHelicopter> boss = Deploy();
    Run(0.5f);
    boss->ApplyDamage(100); // the first zero
    ASSERT_TRUE(boss->finalAttack);
    Run(0.2f);
    // Forces the state instead of waiting for the boss to choose it. The run that follows lets the
    // animator enter it and also takes the next hit past the 0.1 s limit.
    boss->animator->Play("BossHelicopterGunRun", 0);
    Run(0.2f);
    boss->ApplyDamage(50);
    EXPECT_FLOAT_EQ(boss->health, 1) << "a gun pass cannot kill it";
    EXPECT_FALSE(boss->isDead);
    boss->animator->Play(BossHelicopter::kRocketState, 0);
    Run(0.2f);
    ASSERT_TRUE(InRocketPass(boss.get()));
    boss->ApplyDamage(50);
    EXPECT_TRUE(boss->isDead);
}

TEST_F(BossWorld, HitsCloserThanATenthOfASecondCountOnce) {
    Ref<BossHelicopter> boss = Deploy();
    Run(0.5f);
    boss->ApplyDamage(10);
    Run(0.05f);
    boss->ApplyDamage(10);
    EXPECT_FLOAT_EQ(boss->health, 90);
    // Now 0.15 s after the hit that counted, so the third one is taken: 100, 90, 90, 80.
    Run(0.1f);
    boss->ApplyDamage(10);
    EXPECT_FLOAT_EQ(boss->health, 80);
}

TEST_F(BossWorld, SmokeBelowHalfHealthAndFireBelowAFifth) {
    Ref<BossHelicopter> boss = Deploy();
    Run(0.5f);
    EXPECT_FALSE(boss->smoke->activeSelf());
    // Leaves 45, under the smoke limit of 50 but over the fire limit of 20; the next 30 leave 15,
    // under both.
    boss->ApplyDamage(55);
    Run(0.2f);
    EXPECT_TRUE(boss->smoke->activeSelf()) << "45 %";
    EXPECT_FALSE(boss->fire->activeSelf());
    boss->ApplyDamage(30);
    Run(0.2f);
    EXPECT_TRUE(boss->smoke->activeSelf()) << "15 %";
    EXPECT_TRUE(boss->fire->activeSelf());
}

TEST_F(BossWorld, DestructionPaysCountsExplodesThriceAndTheWreckGoes) {
    Ref<BossHelicopter> boss = Deploy();
    Run(0.5f);
    boss->ApplyDamage(100);
    Run(0.2f);
    boss->animator->Play(BossHelicopter::kRocketState, 0);
    Run(0.2f);
    // Starts from 40 and not from 0, to show that the reward of 200 is added to the loot and does
    // not replace it.
    GameController::lootG = 40;
    // Five is enough, since the first zero left the boss with health 1.
    boss->ApplyDamage(5);
    ASSERT_TRUE(boss->isDead);
    EXPECT_EQ(GameController::lootG, 240);
    EXPECT_EQ(GameController::bossKillCount, 1);
    EXPECT_FALSE(boss->rb->isKinematic());
    EXPECT_EQ(boss->hitReceiver->lockonObject, nullptr) << "a wreck offers no lock-on";
    EXPECT_EQ(boss->transform()->GetChild(0)->gameObject()->layer, 0);
    Tick();
    EXPECT_EQ(Count("BossWreckExplosion(Clone)"), 1);
    Run(1.02f);
    EXPECT_EQ(Count("BossWreckExplosion(Clone)"), 3) << "now, after 0.7 s and after 1 s";
    const float hp = boss->health;
    boss->ApplyDamage(50);
    EXPECT_FLOAT_EQ(boss->health, hp) << "a wreck takes no damage";
    // Time since death is now 0.02 + 1.02 + 8.5 = 9.54 s, so the wreck must still be there; the
    // next 0.6 s takes it to 10.14 s.
    Run(8.5f);
    EXPECT_TRUE(boss);
    Run(0.6f);
    EXPECT_FALSE(boss) << "gone 10 s after its death";
}

class BossGunWorld : public ZombieWorld {
protected:
    BossGun* gun = nullptr;
    Light* light = nullptr;
    BossGunWorld() {
        // set up as a template would be: the fields before it wakes
        GameObject* g = GameObject::Create("BossGun");
        g->SetActive(false);
        g->transform()->SetPosition({0, 10, -20});
        GameObject* muzzle = GameObject::Create("Muzzle", g->transform());
        muzzle->transform()->SetLocalPosition({0, 0, 0.5f});
        light = muzzle->AddComponent<Light>();
        gun = g->AddComponent<BossGun>();
        gun->muzzle = muzzle;
        gun->muzzleLight = light;
        // 600 a minute is one shot each 0.1 s. With no deviation or recoil, each shot goes where
        // Aim points, and the mask leaves the road out.
        gun->fpm = 600;
        gun->minDeviation = 0;
        gun->recoilForce = 0;
        gun->layer = 1 << Vehicle::kPlayerLayer;
        g->SetActive(true);
    }
    void Aim(Vector3 at) { gun->transform()->LookAt(at); }
};

TEST_F(BossGunWorld, HitsOnTheVehicleCostTheDamageTimesThePowerRoundedUp) {
    GameController::zombiePowerRatio = 1.05f;
    Tick(10);
    EXPECT_FLOAT_EQ(light->intensity, 0) << "dark until it fires";
    Aim(car->position());
    gun->isTriggered = true;
    const float before = Vehicle::health;
    Tick(static_cast<int>(std::lround(1.0f / frameTime)));
    gun->isTriggered = false;
    // Without this the next check would also pass with no hits at all.
    ASSERT_GT(gun->vehicleHits, 5);
    // Each hit is rounded up by itself: 10 * 1.05 = 10.5 becomes 11, so six hits cost 66 and not
    // 63.
    EXPECT_FLOAT_EQ(Vehicle::health, before - 11.0f * gun->vehicleHits);
}

TEST_F(BossGunWorld, AShotIntoTheSkyHurtsNothingAndStillWaitsTheInterval) {
    Tick(10);
    // Straight above the gun, so the ray meets nothing.
    Aim({0, 200, -20});
    gun->isTriggered = true;
    const float before = Vehicle::health;
    Tick();
    EXPECT_EQ(gun->shotsFired, 1);
    const float firstShot = gun->lastShot;
    EXPECT_GT(firstShot, 0);
    EXPECT_FLOAT_EQ(light->intensity, 0) << "no flash";
    Tick(3); // 0.06 s: within the 0.1 s interval
    EXPECT_EQ(gun->shotsFired, 1);
    // Six frames after the first shot is 0.12 s, just over the interval.
    Tick(3);
    EXPECT_EQ(gun->shotsFired, 2);
    EXPECT_FLOAT_EQ(Vehicle::health, before);
    EXPECT_EQ(gun->vehicleHits, 0);
}

// A whole fight: the boss comes in, the shooter hits its hull through the hull's
// receiver every 0.25 s while the lock-on point is offered, and the boss falls in its
// final rocket pass.
TEST_F(BossWorld, AWholeFightEndsInTheFinalRocketPassWithTheRewardPaid) {
    Vehicle::baseHealth = Vehicle::health = 100000;
    Ref<BossHelicopter> boss = Deploy();
    float nextShot = 0;
    bool deathInRocketPass = false;
    int frames = 0;
    while (boss && !boss->isDead && frames < 60 * 120) {
        car->SetVelocity({0, 0, 10});
        Tick();
        ++frames;
        if (boss->hitReceiver->lockonObject && Time::time >= nextShot) {
            // Read before the hit, because a boss that dies from it may no longer report the pass
            // it was in.
            const bool rocket = boss->InRocketPass();
            boss->hitReceiver->Hit(12, {}, {});
            // Longer than the 0.1 s limit, so no shot of this shooter is swallowed.
            nextShot = Time::time + 0.25f;
            if (boss->isDead) deathInRocketPass = rocket;
        }
    }
    ASSERT_TRUE(boss);
    ASSERT_TRUE(boss->isDead) << "after " << frames << " frames";
    EXPECT_TRUE(deathInRocketPass);
    EXPECT_GE(boss->gunPasses, 1);
    EXPECT_GE(boss->rocketPasses, 1);
    EXPECT_LT(Vehicle::health, 100000) << "its gun found the vehicle";
    EXPECT_EQ(GameController::lootG, 200);
    EXPECT_EQ(GameController::bossKillCount, 1);
    EXPECT_NEAR(boss->transform()->position().z, car->position().z, 30) << "it kept pace with the vehicle";
}

// The player aims and shoots with rays that pass through the living-body layer: the hull
// must still be found, through its receiver, wherever the lock-on point is offered.
TEST_F(BossWorld, ThePlayersAimAndShotsFindTheHullInTheAttackArea) {
    Ref<BossHelicopter> boss = Deploy();
    int checked = 0;
    for (int frames = 0; boss && frames < 60 * 40 && checked < 30; ++frames) {
        car->SetVelocity({0, 0, 10});
        Tick();
        GameObject* lockOn = boss->hitReceiver->lockonObject.get();
        // Samples one frame in ten, so the checks are spread along the flight path and not bunched
        // at one place.
        if (!lockOn || frames % 10) continue;
        const Vector3 from = car->position() + Vector3{0, 1.5f, 0};
        const Vector3 way = (lockOn->transform()->position() - from).normalized();
        for (int mask : {content::effects::PlayerShotMask(), content::effects::PlayerTargetMask()}) {
            RaycastHit hit;
            ASSERT_TRUE(game::Gun::ShotRaycast(from, way, hit, 500, mask)) << "frame " << frames;
            // The receiver must sit on the very collider that was struck; finding it on a parent
            // would not do.
            EXPECT_EQ(hit.collider->GetComponent<HitReceiver>(), boss->hitReceiver.get()) << hit.collider->gameObject()->name;
        }
        ++checked;
    }
    EXPECT_GE(checked, 10) << "the attack area was offered for a while";
}

TEST_F(BossWorld, ItsRocketsBlastCountsAsTheBossesDamage) {
    GameController::zombiePowerRatio = 1.3f;
    game::HazardTally::Reset();
    Tick(20);
    const float before = Vehicle::health;
    Instantiate(Resources::LoadObject("Effects/Blast/BossRocket"), car->position() + Vector3{0, 0, 1.5f},
                Quaternion::identity());
    const float taken = before - Vehicle::health;
    EXPECT_GT(taken, 0);
    // The tally must equal the health lost, so it takes the damage after the power ratio of 1.3
    // and not before.
    EXPECT_FLOAT_EQ(game::HazardTally::boss, taken);
}

} // namespace
