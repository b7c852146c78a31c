// The zombie on the road: what it draws when it starts, leaving it behind, clawing,
// crouching and leaping, clinging and being shot or torn off, vomiting, and which
// deaths count as kills.

#include "tests/game/enemies/ZombieWorld.h"

#include "game/vehicle/HitReceiver.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using game::Character;
using game::GameController;
using game::HitReceiver;
using game::Vehicle;
using game::Zombie;
using zombie_test::ZombieWorld;

namespace {

using State = Zombie::State;

// Both rules are static functions, so no world is needed. Damage is 15 times the ratio, rounded
// up: 1.01 gives 15.15, then 16. As floats, 1.2 and 2.2 lie slightly above their decimals, so
// rounding up a double-precision product would give 19 and 34 instead of 18 and 33. A jump length
// of 6 is scaled by the ratio and kept between 1 and 6: 0.1 gives 0.6, raised to 1, and 2 gives
// 12, cut to 6.
TEST(ZombieRules, AttackDamageIsRoundedUpAndJumpLengthClamped) {
    struct Damage {
        float ratio;
        int damage;
    } damages[] = {{1, 15}, {1.2f, 18}, {1.01f, 16}, {2.2f, 33}, {0.5f, 8}};
    for (auto d : damages) EXPECT_EQ(Zombie::AttackDamage(d.ratio), d.damage) << "ratio " << d.ratio;
    struct Jump {
        float ratio, length;
    } jumps[] = {{2, 6}, {0.5f, 3}, {0.1f, 1}, {1, 6}};
    for (auto j : jumps) EXPECT_FLOAT_EQ(Zombie::JumpLengthFor(6, j.ratio), j.length) << "ratio " << j.ratio;
}

TEST_F(ZombieWorld, StartDrawsItsAbilitiesAndRaisesHealthByThePower) {
    GameController::zombiePowerRatio = 0.5f;
    // The three numbers are the chances to jump, to vomit and to carry a bomb. With 1 and 0 the
    // random draws have a certain outcome.
    Zombie* keeps = Spawn({0, 0, 60}, 1, 1, 1);
    Zombie* loses = Spawn({3, 0, 60}, 0, 0, 0);
    // The draws are made when the zombie starts, not when it is spawned, so nothing can be checked
    // before this tick.
    Tick();
    EXPECT_FLOAT_EQ(keeps->jumpLength, 3);
    EXPECT_TRUE(keeps->bomb);
    EXPECT_TRUE(keeps->vomit);
    EXPECT_FLOAT_EQ(keeps->character->health, 105);
    EXPECT_GE(keeps->Speed(), 1);
    EXPECT_LE(keeps->Speed(), 4);
    // Zero is distinct from a weak jumper, whose length is not allowed below 1.
    EXPECT_FLOAT_EQ(loses->jumpLength, 0) << "a chance of 0 makes a non-jumper";
    EXPECT_FALSE(loses->bomb);
    EXPECT_FALSE(loses->vomit);
    // The bomb reference is already empty, but the object needs another tick to leave the figure's
    // hierarchy.
    Tick();
    EXPECT_EQ(loses->transform()->Find("Hips/Chest/Bomb"), nullptr) << "the dropped bomb is gone from the figure";
    EXPECT_EQ(keeps->gameObject()->layer, Character::kAliveLayer);
}

TEST_F(ZombieWorld, AZombieMoreThanTenMetresBehindIsRemovedWithItsBody) {
    Ref<Zombie> gone = Spawn({5, 0, 20});
    Ref<Zombie> stays = Spawn({-5, 0, 20.5f});
    Tick();
    // the vehicle root 10.01 m past the first, 9.5 m past the second (which walks on)
    PlaceCar(20 + 10.01f + gone->transform()->position().z - 20);
    Tick();
    EXPECT_FALSE(gone);
    EXPECT_TRUE(stays);
}

// A body is measured by its foremost part, not by its root or its rearmost part, so that nothing
// still near the vehicle vanishes.
TEST_F(ZombieWorld, ADeadBodyGoesOnlyOnceAllOfItLiesTenMetresBehind) {
    Ref<Zombie> z = Spawn({5, 0, 20});
    Tick();
    Ref<Character> body = z->character;
    body->Dead();
    Ref<GameObject> remains(body->gameObject());
    Tick(100); // the ragdoll falls and settles, its parts spread along z
    // A function rather than a value, because the parts may shift between the two placements of
    // the vehicle and the second needs the front as it is then.
    auto front = [&] {
        float most = -1e9f;
        for (auto& part : body->bodyPartList) most = std::max(most, part->transform()->position().z);
        return most;
    };
    float back = 1e9f;
    for (auto& part : body->bodyPartList) back = std::min(back, part->transform()->position().z);
    // Without a real spread, the placement halfway between back and front could not tell the two
    // ends apart.
    ASSERT_GT(front() - back, 0.2f) << "the figure lies spread out";
    // With parts from 19.8 to 20.2 the vehicle goes to 30: the rear is then 10.2 m behind and the
    // front 9.8 m, so the body must stay.
    PlaceCar((back + front()) / 2 + 10); // its rearmost part over 10 m behind, its front not
    Tick(3);
    EXPECT_TRUE(remains) << "part of the body is still within 10 m";
    PlaceCar(front() + 10.01f);
    Tick(3);
    EXPECT_FALSE(remains);
}

TEST_F(ZombieWorld, ClawsWhileTheVehicleIsInReachAndStopsWhenItLeaves) {
    PlaceCar(0);
    Ref<Zombie> z = Spawn({0, 0, 3.0f});
    Tick(10);
    ASSERT_TRUE(TickUntil([&] { return z && z->state == State::Attack; }, 120)) << "the vehicle is in its attack trigger";
    float before = Vehicle::health;
    // Ends between the first claw at 0.3 s and the second at 1.3 s. The further second below ends
    // at about 1.35 s, just past the second claw, so exactly two are counted.
    Tick(static_cast<int>(0.35f / frameTime));
    EXPECT_FLOAT_EQ(Vehicle::health, before - 15) << "the first claw after 0.3 s";
    Tick(static_cast<int>(1.0f / frameTime));
    EXPECT_FLOAT_EQ(Vehicle::health, before - 30) << "then one a second";
    for (int i = 0; i < 30; ++i) {
        car->SetVelocity({0, 0, -20}); // backs off out of reach
        Tick();
    }
    ASSERT_TRUE(z);
    EXPECT_FALSE(z->character->isDead);
    EXPECT_EQ(z->state, State::Ready);
    float after = Vehicle::health;
    // Twice the interval between claws, so a repetition still running would show as damage.
    Tick(static_cast<int>(2.0f / frameTime));
    EXPECT_FLOAT_EQ(Vehicle::health, after) << "the repetition was cancelled";
}

TEST_F(ZombieWorld, AJumperCrouchesWithinTwiceItsJumpLengthAndLeapsSoonAfter) {
    PlaceCar(0);
    // At full power the jump length is 6, so the crouch begins within 12 m. The two stand on
    // either side of that distance, at 14.5 and 11.5 m, and 4 m off to the sides of the vehicle.
    Zombie* far = Spawn({4, 0, 14.5f}, 1);
    Zombie* near = Spawn({-4, 0, 11.5f}, 1);
    Tick(2);
    ASSERT_FLOAT_EQ(near->jumpLength, 6);
    EXPECT_EQ(near->state, State::Crouch);
    EXPECT_NE(far->state, State::Crouch) << "more than 12 m ahead of where the vehicle will be";
    const float crouchedAt = Time::time;
    // The leap is due 0.3 to 1.3 s after the crouch began. That may have been up to two ticks
    // before the time read here, so the lower bound gives way by two frames.
    EXPECT_GE(near->jumpAt, crouchedAt + 0.3f - 2 * frameTime);
    EXPECT_LE(near->jumpAt, crouchedAt + 1.3f);
    ASSERT_TRUE(TickUntil([&] { return near->state == State::Jump; }, 120));
    // The leap comes on a tick, not at the exact moment set for it, hence a tolerance of a frame
    // and a half.
    EXPECT_NEAR(Time::time, near->jumpAt, frameTime * 1.5f);
    EXPECT_EQ(near->jumpCount, 1);
    EXPECT_TRUE(near->character->IsJump());
}

/// A vehicle driving at 8 m/s meets a jumper: it leaps on, clings, claws, and is shot off.
TEST_F(ZombieWorld, AJumperLeapsOntoADrivingVehicleClingsClawsAndIsShotOffDead) {
    PlaceCar(0);
    Zombie* z = Spawn({0, 0, 30}, 1);
    // The behaviour is destroyed when the body dies, so it is watched through a reference. The
    // body and character are fetched now because they are still needed after z is gone.
    Ref<Zombie> behaviour(z);
    GameObject* body = z->gameObject();
    Character* character = z->character.get();
    // Contact with the zombie changes the vehicle's speed, so it is set again before a tick.
    auto drive = [&] { car->SetVelocity({0, 0, 8}); };
    bool clung = false;
    for (int i = 0; i < 600 && !clung; ++i) {
        drive();
        Tick();
        clung = behaviour && behaviour->state == State::Hang;
    }
    ASSERT_TRUE(clung) << "state " << (behaviour ? static_cast<int>(behaviour->state) : -1);
    EXPECT_EQ(body->layer, Zombie::kHangLayer);
    ASSERT_TRUE(z->hangJoint);
    EXPECT_EQ(z->hangJoint->connectedBody.get(), car);

    float before = Vehicle::health;
    for (int i = 0; i < static_cast<int>(2.1f / frameTime); ++i) {
        drive();
        Tick();
    }
    EXPECT_LT(Vehicle::health, before) << "it claws while clinging";
    EXPECT_LT(std::abs(body->transform()->position().z - car->position().z), 4) << "and rides along";

    auto* head = body->transform()->Find("Hips/Chest/Head")->GetComponent<HitReceiver>();
    while (!character->isDead) head->Hit(10, {}, {});
    drive();
    Tick();
    EXPECT_FALSE(behaviour) << "the behaviour goes with the death";
    EXPECT_EQ(body->GetComponent<SpringJoint>(), nullptr) << "and lets go of the vehicle";
    EXPECT_EQ(GameController::killCount, 1);
    auto* hips = body->transform()->Find("Hips")->gameObject();
    EXPECT_EQ(hips->layer, Character::kClingLayer) << "the remains pass through the vehicle on their way off";
    // in a bend (half a g for a second and a half) too they come off and lie on the road
    float heading = 0;
    // Turning 0.625 rad/s at 8 m/s is a sideways acceleration of 5 m/s², about half of gravity.
    // After 90 ticks the heading stays put and the vehicle drives straight on.
    for (int i = 0; i < 200; ++i) {
        if (i < 90) heading += 0.625f * frameTime;
        car->SetVelocity(Vector3{std::sin(heading), 0, std::cos(heading)} * 8);
        Tick();
    }
    EXPECT_LT(hips->transform()->position().y, 0.6f);
    EXPECT_EQ(hips->layer, Character::kDeadLayer);
    // Measured across the ground plane, since after the bend the vehicle is no longer straight
    // ahead along z.
    Vector3 apart = car->position() - hips->transform()->position();
    EXPECT_GT(Vector2(apart.x, apart.z).magnitude(), 5) << "left behind by the vehicle";
}

/// A dead body that has come to rest sleeps where it lies, wakes when struck, and settles again.
TEST_F(ZombieWorld, ADeadBodySleepsWhereItCameToRestUntilStruck) {
    // Far behind the zombie, so the vehicle neither touches the body nor gets far enough ahead for
    // it to be removed.
    PlaceCar(-40);
    Zombie* z = Spawn({0, 0, 20});
    Character* character = z->character.get();
    Tick();
    character->Dead();
    auto parts = [&] {
        std::vector<Rigidbody*> out;
        for (auto& p : character->bodyPartList) out.push_back(p->rb.get());
        return out;
    };
    // One limb awake makes the whole body count as awake. An empty part list would pass as asleep,
    // which the check while still falling would catch.
    auto asleep = [&] {
        for (Rigidbody* r : parts())
            if (!r->IsSleeping()) return false;
        return true;
    };
    Tick(static_cast<int>(0.5f / frameTime));
    EXPECT_FALSE(asleep()) << "still falling";
    ASSERT_TRUE(TickUntil(asleep, static_cast<int>(6 / frameTime))) << "it comes to rest and sleeps";
    Transform* hips = character->transform()->Find("Hips");
    EXPECT_LT(hips->position().y, 0.6f) << "lying on the road";
    const Vector3 lying = hips->position();
    Tick(static_cast<int>(2 / frameTime));
    EXPECT_TRUE(asleep());
    EXPECT_EQ(hips->position(), lying) << "it stays where it fell";

    // struck: it wakes, is thrown, and settles again somewhere else
    Rigidbody* hipsBody = hips->GetComponent<Rigidbody>();
    // A velocity change ignores mass: the hips alone get 32 m/s upwards and 48 m/s forwards, and
    // the other parts are dragged along by their joints.
    hipsBody->AddForce(Vector3{0, 4, 6} * 8, ForceMode::VelocityChange);
    Tick();
    EXPECT_FALSE(hipsBody->IsSleeping());
    ASSERT_TRUE(TickUntil(asleep, static_cast<int>(8 / frameTime)));
    EXPECT_GT(Vector3::Distance(hips->position(), lying), 0.5f);
}

/// Limbs that keep trembling on their joints but get nowhere do not keep a body awake.
TEST_F(ZombieWorld, ATremblingBodyThatGetsNowhereSleeps) {
    PlaceCar(-40);
    Zombie* z = Spawn({0, 0, 20});
    Character* character = z->character.get();
    Tick();
    character->Dead();
    auto asleep = [&] {
        for (auto& p : character->bodyPartList)
            if (!p->rb->IsSleeping()) return false;
        return true;
    };
    Tick(static_cast<int>(0.5f / frameTime)); // falling
    Rigidbody* hand = nullptr;
    for (auto& p : character->bodyPartList)
        if (!hand && p->gameObject()->name.find("LowerArm") != std::string::npos) hand = p->rb.get();
    ASSERT_NE(hand, nullptr);
    // shaken back and forth five times a second, faster than a body at rest moves
    int shaken = 0;
    // Called between ticks by TickUntil, it both tests and shakes. Sleep is tested before the new
    // velocity is set, since setting it could wake the limb, and at least one shake must have
    // happened first.
    auto shakenAsleep = [&] {
        if (asleep() && shaken > 0) return true;
        Vector3 v = hand->velocity();
        // Replaces the sideways speed and keeps the rest, so the arm goes on falling and settling.
        // A peak of 0.4 m/s at five swings a second moves it little more than 1 cm to either side.
        hand->SetVelocity({0.4f * std::cos(Time::time * 10 * Mathf::PI), v.y, v.z});
        ++shaken;
        return false;
    };
    ASSERT_TRUE(TickUntil(shakenAsleep, static_cast<int>(8 / frameTime))) << "it sleeps however its limb trembles";
    // There is one shake to a tick, so the count serves as a clock.
    EXPECT_GT(shaken, static_cast<int>(1 / frameTime)) << "not before a second of getting nowhere";
}

TEST_F(ZombieWorld, ATornHangJointKillsAndCounts) {
    PlaceCar(0);
    Zombie* z = Spawn({0, 0, 30}, 1);
    Ref<Zombie> behaviour(z);
    bool clung = false;
    for (int i = 0; i < 600 && !clung; ++i) {
        car->SetVelocity({0, 0, 8});
        Tick();
        clung = behaviour && behaviour->state == State::Hang;
    }
    ASSERT_TRUE(clung);
    Character* character = z->character.get();
    Rigidbody* rb = character->rb.get();
    for (int i = 0; i < 30 && !character->isDead; ++i) {
        // Pulls the body sideways off the vehicle until the joint gives. The loop ends at the
        // death, and a joint that holds for 30 ticks fails the test.
        rb->AddForce({3000, 0, 0});
        Tick();
    }
    EXPECT_TRUE(character->isDead);
    // A torn joint is not a crushing, so the death keeps case 0 and counts as an ordinary kill.
    EXPECT_EQ(character->deadCase, 0);
    EXPECT_EQ(GameController::killCount, 1);
}

TEST_F(ZombieWorld, AKillCountsWhileTheRunLastsAndACrushedOneOnlyNearTheVehicle) {
    struct Case {
        float z;
        int deadCase;
        bool finished, gameOver;
        int kills;
    } cases[] = {{30, 1, false, false, 0}, {5, 1, false, false, 1}, {5, 0, false, false, 1},
                 {5, 0, true, false, 0},   {5, 0, false, true, 0},  {5, 1, false, true, 0}};
    for (auto c : cases) {
        // The counter and both flags are static and carry over from the case before, so they are
        // set afresh.
        GameController::killCount = 0;
        GameController::isFinished = c.finished;
        GameController::isGameover = c.gameOver;
        PlaceCar(0);
        Zombie* z = Spawn({0, 0, c.z});
        Tick();
        // Set before the death, because whether a kill counts depends on it: with case 1 it counts
        // at 5 m but not at 30 m. A finished or lost run counts neither kind.
        z->character->deadCase = c.deadCase; // 1: as a hard collision leaves it
        z->character->Dead();
        Tick();
        EXPECT_EQ(GameController::killCount, c.kills)
            << c.z << " m from the vehicle, dead case " << c.deadCase << (c.finished ? ", finished" : "")
            << (c.gameOver ? ", game over" : "");
    }
    // The last case leaves the game over, which would stop kills from counting in later tests.
    GameController::isFinished = GameController::isGameover = false;
}

TEST_F(ZombieWorld, VomitsOnceFromFortyMetres) {
    PlaceCar(0);
    Zombie* z = Spawn({0, 0, 41.2f}, 0, 1);
    Tick();
    EXPECT_EQ(z->vomitCount, 0) << "41 m ahead";
    // Placed from the zombie's current position, as it has walked since it was spawned.
    PlaceCar(z->transform()->position().z - 40);
    Tick();
    EXPECT_EQ(z->vomitCount, 1);
    PlaceCar(z->transform()->position().z - 20);
    // Stays well within range for 30 ticks, so a zombie able to vomit twice would have the chance.
    Tick(30);
    EXPECT_EQ(z->vomitCount, 1) << "never again";
}

TEST_F(ZombieWorld, RunOverFromAboveDies) {
    PlaceCar(0);
    Zombie* z = Spawn({0, 0, 10});
    Character* character = z->character.get(); // the zombie goes when its body dies
    Tick();
    z->playerCollisionEntered = true; // the body lies under the vehicle
    // the vehicle's body more than 0.5 m above its feet
    car->transform()->SetPosition({0, 1.2f, z->transform()->position().z});
    // The vehicle is 1.2 m up and the feet are near the road, well over the 0.5 m needed. Both the
    // contact flag and the height are in place before this tick, which decides the death.
    Tick();
    EXPECT_TRUE(character->isDead);
    EXPECT_EQ(GameController::killCount, 1);
}

} // namespace
