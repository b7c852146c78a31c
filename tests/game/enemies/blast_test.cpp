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

class Blast : public ZombieWorld {
protected:
    /// a blast object created at `at`, as an explosion effect would be
    Explode* Boom(Vector3 at, bool damagePlayer, float damage = 100, float radius = 5) {
        GameObject* g = GameObject::Create("Explosion");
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
