// Blasts: what an explosion does to the bodies, the loose parts and the player's vehicle
// in its radius, once, as it appears.

#include "tests/game/enemies/ZombieWorld.h"

#include "game/enemies/Explode.h"

using namespace engine;
using game::Explode;
using game::GameController;
using game::Vehicle;
using zombie_test::ZombieWorld;

namespace {

// Sets off explosions beside zombies and the test vehicle, then feeds zombies and crates to a
// reel, and reads what is left: health, velocity, kills, fuel. Boom builds a blast by hand and it
// acts as soon as it is switched on, so tests may read the vehicle's health right after the call.
// ReelTest hangs a trigger box on the vehicle, and Crate puts loose bodies in it. Health, fuel and
// hit times are statics of Vehicle, so cases run in a loop must reset them.
class Blast : public ZombieWorld {
protected:
    /// a blast object created at `at`, as an explosion effect would be
    Explode* Boom(Vector3 at, bool damagePlayer, float damage = 100, float radius = 5) {
        GameObject* g = GameObject::Create("Explosion");
        // Off while the fields are filled in: the blast goes off within SetActive(true) below, so
        // a value set after that call would come too late.
        g->SetActive(false);
        g->transform()->SetPosition(at);
        auto* e = g->AddComponent<Explode>();
        e->damage = damage;
        e->radius = radius;
        e->power = 50000;
        e->damagePlayer = damagePlayer;
        e->bodyExplodeLayer = 1 << game::Character::kAliveLayer;
        e->explodeForceLayer = 1 << game::Character::kDeadLayer;
        g->SetActive(true);
        return e;
    }
};

TEST_F(Blast, BlowsApartTheLivingBodiesInItsRadiusOnly) {
    // With the blast at z = 43 and radius 5, this zombie is about 3 m away and the other 9 m. Held
    // by Ref, which turns false once the object is destroyed.
    Ref<game::Zombie> near = Spawn({0, 0, 40});
    Ref<game::Zombie> far = Spawn({0, 0, 52});
    Tick(3);
    const int kills = GameController::killCount;
    Boom({0, 0.5f, 43}, false);
    Tick(2);
    EXPECT_FALSE(near) << "blown apart, nothing left on the road";
    ASSERT_TRUE(far);
    EXPECT_FALSE(far->character->isDead);
    EXPECT_EQ(GameController::killCount, kills + 1) << "a body blown up counts as a kill";
}

TEST_F(Blast, HurtsTheVehicleOnceForAllItsCollidersAndScalesByThePower) {
    struct Case {
        float ratio;
        bool damagePlayer;
        float expect;
    };
    for (const Case& c : {Case{1, true, 100}, Case{1.5f, true, 150}, Case{1, false, 0}}) {
        SCOPED_TRACE(c.ratio);
        Vehicle::damageTime.clear();
        Tick(20); // past the last blast's 0.2 s
        GameController::zombiePowerRatio = c.ratio;
        Vehicle::health = 1000;
        car->SetVelocity({});
        Boom({0, kCarY, 3}, c.damagePlayer);
        // At ratio 1.5 one hit costs 100 * 1.5 = 150; a second one through the cabin's collider
        // would make it 300.
        EXPECT_FLOAT_EQ(1000 - Vehicle::health, c.expect) << "body and cabin both in range, one hit";
        Tick();
        if (c.damagePlayer) EXPECT_LT(car->velocity().z, -0.1f) << "pushed away from the blast";
        else EXPECT_NEAR(car->velocity().z, 0, 0.01f);
    }
}

TEST_F(Blast, TwoBlastsCloserThanAFifthOfASecondHurtTheVehicleOnce) {
    struct Case {
        int framesApart;
        float expect;
    };
    // one physics step per frame here: 5 frames = 0.1 s, 15 = 0.3 s
    for (const Case& c : {Case{5, 100}, Case{15, 200}}) {
        SCOPED_TRACE(c.framesApart);
        // Each Boom is a new object, so the limit has to hold across blasts through the vehicle's
        // own record of hit times, emptied here for each case.
        Vehicle::damageTime.clear();
        Tick(20);
        Vehicle::health = 1000;
        Boom({0, kCarY, 3}, true);
        Tick(c.framesApart);
        Boom({0, kCarY, 3}, true);
        EXPECT_FLOAT_EQ(1000 - Vehicle::health, c.expect);
    }
}

} // namespace

#include "game/enemies/Reel.h"

#include "engine/physics/Joint.h"

namespace {

class ReelTest : public ZombieWorld {
protected:
    game::Reel* reel = nullptr;

    ReelTest() {
        GameObject* g = GameObject::Create("Reel", vehicle->transform());
        g->layer = 17;
        g->transform()->SetLocalPosition({0, 0.5f, 3});
        g->AddComponent<BoxCollider>(Vector3(3, 2, 2))->SetIsTrigger(true);
        reel = g->AddComponent<game::Reel>();
    }
    /// a loose box on the road inside the reel, optionally held by a fixed joint to a post
    Rigidbody* Crate(float x, bool fixed = false) {
        GameObject* g = GameObject::Create("Crate");
        g->transform()->SetPosition({x, 0.5f, 3});
        g->AddComponent<BoxCollider>(Vector3(0.4f, 0.4f, 0.4f));
        auto* rb = g->AddComponent<Rigidbody>(RigidbodyDef{.mass = 20});
        if (fixed) g->AddComponent<FixedJoint>();
        return rb;
    }
};

TEST_F(ReelTest, ShredsALivingZombieAndBurnsTwoFuelASecond) {
    Vehicle::fuel = 100;
    Ref<game::Zombie> z = Spawn({0, 0, 3});
    Tick(50); // 1 s
    EXPECT_FALSE(z) << "shredded";
    // Fifty steps of 0.02 s burn 0.04 each, 2 in all; the tolerance leaves room for about one step
    // more or less.
    EXPECT_NEAR(Vehicle::fuel, 98, 0.05f);
    const float turned = reel->transform()->localEulerAngles().x;
    EXPECT_GT(std::abs(turned), 1) << "the reel spins";
}

TEST_F(ReelTest, ThrowsWhatStaysInsideEveryFifthOfASecondAndDropsWhatIsGone) {
    Rigidbody* a = Crate(-1);
    Rigidbody* b = Crate(0, true);
    Rigidbody* c = Crate(1);
    Tick(2);
    ASSERT_EQ(reel->contactedCollider.size(), 3u);
    EXPECT_EQ(b->GetComponent<FixedJoint>(), nullptr) << "torn loose";
    Destroy(c->gameObject());
    // Put back inside the reel and stopped, so that speed or height found later comes from the
    // next throw and not from the first.
    for (Rigidbody* rb : {a, b}) {
        rb->transform()->SetPosition({rb->position().x, 0.5f, 3});
        rb->SetVelocity({});
    }
    Tick(11); // past the next call
    EXPECT_EQ(reel->contactedCollider.size(), 2u) << "the destroyed crate dropped";
    // Speed and height are added because a thrown crate may be fast near the road or slow near its
    // peak; one at rest has no speed and its centre only 0.2 m up.
    EXPECT_GT(a->velocity().magnitude() + a->position().y, 1.5f) << "thrown";
    EXPECT_GT(b->velocity().magnitude() + b->position().y, 1.5f) << "thrown";
}

} // namespace
