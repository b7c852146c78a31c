// The road's hazards: bomb, mine and vomit damage by the power ratio, a bomb going off
// with its zombie's death, mines that only the vehicle sets off, blasts that hurt the
// boss unscaled and refuse a tuning that cannot act, deploys spent on their first
// qualifying collision, and loose trees that go.

#include "tests/game/enemies/ZombieWorld.h"

#include "content/effects/Blasts.h"
#include "game/enemies/BossHelicopter.h"
#include "game/enemies/Explode.h"
#include "game/enemies/HazardTally.h"
#include "game/enemies/Hazards.h"

#include "engine/core/Log.h"
#include "engine/physics/Joint.h"

#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using game::GameController;
using game::Vehicle;
using game::Zombie;
using zombie_test::ZombieWorld;

namespace {

// Base for the hazard tests. googletest constructs a new fixture for a test, so clearing the
// static tally here lets a test compare the counters with plain numbers, whatever ran before it.
class HazardWorld : public ZombieWorld {
protected:
    HazardWorld() {
        game::HazardTally::Reset();
        // The constructor runs again for the next test, so a template that is already registered
        // is left as it is.
        if (!Resources::IsTemplate("Test/Blast100"))
            Resources::Register("Test/Blast100", [] {
                return content::effects::BuildBlast({.radius = 6, .damage = 100, .damagePlayer = true});
            });
        if (!Resources::IsTemplate("Test/Loot"))
            Resources::Register("Test/Loot", [] { return GameObject::Create("Loot"); });
    }
    static int Blasts() { return static_cast<int>(FindObjectsOfType<game::Explode>().size()); }
    // Matches the whole name, so "Loot(Clone)" finds deployed copies and leaves out a template
    // named "Loot". A game object has one transform, so it is counted once.
    static int Count(std::string_view name) {
        int n = 0;
        for (Transform* t : FindObjectsOfType<Transform>()) n += t->gameObject()->name == name;
        return n;
    }
};

// Fractions round up, not to the nearest number: at 1.05 the vomit's 5 becomes 5.25 and then 6,
// and the 30 of bomb and mine becomes 31.5 and then 32. The bomb and mine constants are passed
// through the same function, so their base damage is pinned too.
TEST_F(HazardWorld, BombMineAndVomitDamageFollowThePowerRatio) {
    struct Case {
        float ratio;
        int bomb, vomit;
    } cases[] = {{1.0f, 30, 5}, {1.5f, 45, 8}, {1.05f, 32, 6}};
    for (auto c : cases) {
        GameController::zombiePowerRatio = c.ratio;
        EXPECT_EQ(game::HazardDamage(game::ZombieBomb::kTouchDamage), c.bomb) << c.ratio;
        EXPECT_EQ(game::HazardDamage(game::ZombieLandmine::kDamage), c.bomb) << c.ratio;
        EXPECT_EQ(game::HazardDamage(5), c.vomit) << c.ratio;
    }
    // The torque is random, so 200 draws are checked by their rules: whole numbers, with -30000
    // allowed and 30000 itself excluded.
    for (int i = 0; i < 200; ++i) {
        const Vector3 t = game::HazardTorque();
        for (float v : {t.x, t.y, t.z}) {
            ASSERT_EQ(v, std::floor(v));
            ASSERT_GE(v, -30000);
            ASSERT_LT(v, 30000);
        }
    }
}

TEST_F(HazardWorld, ABombOnAZombieTouchingTheVehicleHurtsItAndKillsTheCarrier) {
    PlaceCar(0);
    Zombie* z = Spawn({6, 0, 8}, 0, 0, 1);
    Tick(2);
    ASSERT_TRUE(z->bomb);
    // These references are taken while the zombie is alive. They read as false once their object
    // is destroyed, so the outcome can be checked without going through z, which may be gone by
    // then.
    Ref<GameObject> bomb = z->bomb;
    Ref<game::Character> body = z->character;
    const float before = Vehicle::health;
    // Sets the flag directly instead of waiting for a physical contact, as the zombie stands 6 m
    // to the side of the vehicle's path.
    z->playerCollisionEntered = true;
    Tick(2);
    EXPECT_FALSE(bomb);
    // At a ratio of 1 the touch costs 30 in total, so the bomb's own blast must add nothing to it.
    // The tally has to agree with the health lost.
    EXPECT_FLOAT_EQ(Vehicle::health, before - 30);
    EXPECT_TRUE(!body || body->isDead) << "the carrier dies (or its own blast blows it apart)";
    EXPECT_EQ(game::HazardTally::bombs, 1);
    EXPECT_FLOAT_EQ(game::HazardTally::bomb, 30);
}

TEST_F(HazardWorld, ABombGoesOffWithItsZombiesDeathAwayFromTheVehicleWithoutDirectDamage) {
    PlaceCar(0);
    Zombie* z = Spawn({0, 0, 60}, 0, 0, 1);
    Tick(2);
    Ref<GameObject> bomb = z->bomb;
    ASSERT_TRUE(bomb);
    const float before = Vehicle::health;
    // Kills the carrier directly, 60 m ahead of the vehicle. The bomb still counts in the tally
    // below although the health is unchanged: the tally counts bombs going off, not hits.
    z->character->Dead();
    Tick(2);
    EXPECT_FALSE(bomb);
    EXPECT_FLOAT_EQ(Vehicle::health, before);
    EXPECT_EQ(game::HazardTally::bombs, 1);
}

TEST_F(HazardWorld, AMineIgnoresLayerSeventeenAndGoesOffUnderTheVehicle) {
    PlaceCar(0);
    GameObject* templ = Resources::LoadObject("Hazards/Landmine");
    Ref<GameObject> mine = Instantiate(templ, Vector3{0, 0, 20}, Quaternion::identity());
    Tick(30);
    EXPECT_NE(mine->transform()->localScale().x, 1.0f) << "it pulses";
    GameObject* other = GameObject::Create("Other Collider");
    other->layer = 17;
    // Kinematic and without gravity, so the collider stays at the mine for the five ticks instead
    // of falling or being pushed away.
    auto* rb = other->AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false, .isKinematic = true});
    other->AddComponent<BoxCollider>(Vector3{1, 1, 1});
    rb->transform()->SetPosition({0, 0.5f, 20});
    Tick(5);
    EXPECT_TRUE(mine) << "layer 17 does not set it off";
    // Removed before the vehicle arrives, so that what sets the mine off afterwards can be put
    // down to the vehicle.
    Destroy(other);
    const float before = Vehicle::health;
    PlaceCar(20);
    Tick(3);
    EXPECT_FALSE(mine);
    EXPECT_FLOAT_EQ(Vehicle::health, before - 30);
    EXPECT_EQ(game::HazardTally::mines, 1);
}

TEST_F(HazardWorld, VomitHurtsThePlayerOnEveryReportAndNothingElse) {
    Zombie* z = Spawn({0, 0, 60}, 0, 1, 0);
    Tick(2);
    ASSERT_TRUE(z->vomit);
    auto* spray = z->vomit->GetComponent<game::Vomit>();
    ASSERT_NE(spray, nullptr);
    EXPECT_FLOAT_EQ(spray->jaw->localScale().x, 2) << "the mouth gapes";
    // Raised after the zombie has started, so the expected damage also requires the ratio to be
    // read at the time of the report: 5 * 1.5 = 7.5, rounded up to 8.
    GameController::zombiePowerRatio = 1.5f;
    const float before = Vehicle::health;
    // The reports are made by direct calls with no tick between them, so no time passes and a rate
    // limit would swallow the second. The two on the vehicle cost 16 and the one on the road adds
    // nothing.
    spray->OnParticleCollision(vehicle->gameObject());
    spray->OnParticleCollision(vehicle->gameObject());
    spray->OnParticleCollision(GameObject::Find("Road"));
    EXPECT_FLOAT_EQ(Vehicle::health, before - 16) << "8 a report, no rate limit";
}

TEST_F(HazardWorld, ABlastHurtsTheVehicleByTheRatioAndTheBossUnscaled) {
    GameController::zombiePowerRatio = 1.5f;
    PlaceCar(0);
    GameObject* bossTempl = Resources::LoadObject("Enemies/Boss");
    // The boss hangs 100 m up, far outside the blast's radius of 6, so the blast at the vehicle
    // and the one at the boss can be measured apart.
    Ref<game::BossHelicopter> boss =
        Instantiate(bossTempl->GetComponent<game::BossHelicopter>(), Vector3{0, 100, 0}, Quaternion::identity());
    // A known starting value: 300 less the plain 100 leaves 200, where a blast scaled by 1.5 would
    // leave 150. The vehicle does take the scaled 150.
    boss->health = 300;
    Tick(30);
    const float before = Vehicle::health;
    Instantiate(Resources::LoadObject("Test/Blast100"), car->position(), Quaternion::identity());
    Tick();
    EXPECT_FLOAT_EQ(Vehicle::health, before - 150);
    // Placed at the boss's current position, since it may have moved during the ticks since it was
    // created.
    Instantiate(Resources::LoadObject("Test/Blast100"), boss->rb->position(), Quaternion::identity());
    Tick();
    EXPECT_FLOAT_EQ(boss->health, 200);
}

TEST_F(HazardWorld, ABlastThatCannotActIsRefusedOnceWhenBuilt) {
    std::vector<std::string> lines;
    // Listens from before the templates are registered, so a refusal is caught whether it is
    // logged on registering, loading or instantiating.
    const int id = Log::AddListener([&](LogLevel, const std::string& line) {
        if (line.find("refused") != std::string::npos) lines.push_back(line);
    });
    Resources::Register("Test/BadBlast", [] { return content::effects::BuildBlast({.radius = -2}); });
    Resources::Register("Test/NaNBlast", [] { return content::effects::BuildBlast({.power = std::nanf("")}); });
    PlaceCar(0);
    const float before = Vehicle::health;
    // The bad radius is used twice and the NaN power once: three objects, but two log lines
    // expected. A refused blast still yields a game object, just without the Explode component.
    for (const char* path : {"Test/BadBlast", "Test/BadBlast", "Test/NaNBlast"}) {
        GameObject* g = Instantiate(Resources::LoadObject(path), car->position(), Quaternion::identity());
        EXPECT_EQ(g->GetComponent<game::Explode>(), nullptr) << path;
    }
    Tick();
    // The listener holds a reference to the local vector, so it must be removed before this test
    // returns.
    Log::RemoveListener(id);
    EXPECT_EQ(lines.size(), 2u) << "one line per tuning";
    EXPECT_FLOAT_EQ(Vehicle::health, before);
}

TEST_F(HazardWorld, ACollisionDeployIsSpentOnItsFirstCollisionWithItsLayers) {
    GameObject* ledge = GameObject::Create("Ledge");
    ledge->layer = 7;
    ledge->transform()->SetPosition({10, 2, 30});
    ledge->AddComponent<BoxCollider>(Vector3{2, 0.2f, 2});
    // A chance of 0 spawns nothing but must still use up the component, so a failed draw gets no
    // second try at the next collision.
    struct Case {
        float chance;
        int spawned;
    } cases[] = {{1, 1}, {0, 0}};
    for (auto c : cases) {
        GameObject* crate = GameObject::Create("Crate");
        crate->transform()->SetPosition({10, 3, 30});
        crate->AddComponent<Rigidbody>(RigidbodyDef{.mass = 20});
        crate->AddComponent<BoxCollider>(Vector3{0.8f, 0.8f, 0.8f});
        auto* deploy = crate->AddComponent<game::CollisionDeploy>();
        // The mask holds layer 0 alone. The ledge is on layer 7, so landing on it must leave the
        // deploy armed.
        deploy->collisionLayer = 1 << 0;
        deploy->deployObject = Resources::LoadObject("Test/Loot");
        deploy->chance = c.chance;
        Ref<game::CollisionDeploy> armed = deploy;
        Tick(40);
        EXPECT_TRUE(armed) << "the ledge's layer does not use it up";
        Destroy(ledge);
        Tick(120); // falls to the road
        EXPECT_FALSE(armed) << "chance " << c.chance;
        EXPECT_EQ(Count("Loot(Clone)"), c.spawned) << "chance " << c.chance;
        Destroy(crate);
        // Copies left from this case would be counted in the next one, which expects none.
        for (Transform* t : FindObjectsOfType<Transform>())
            if (t->gameObject()->name == "Loot(Clone)") Destroy(t->gameObject());
        Tick();
        ledge = GameObject::Create("Ledge");
        ledge->layer = 7;
        ledge->transform()->SetPosition({10, 2, 30});
        ledge->AddComponent<BoxCollider>(Vector3{2, 0.2f, 2});
    }
}

TEST_F(HazardWorld, ATreeKnockedLooseGoesThreeSecondsLater) {
    GameObject* stump = GameObject::Create("Stump");
    stump->transform()->SetPosition({12, 0.5f, 40});
    auto* anchor = stump->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    stump->AddComponent<BoxCollider>(Vector3{0.5f, 1, 0.5f});
    GameObject* tree = GameObject::Create("Tree");
    tree->transform()->SetPosition({12, 3, 40});
    auto* trunk = tree->AddComponent<Rigidbody>(RigidbodyDef{.mass = 200});
    tree->AddComponent<BoxCollider>(Vector3{0.5f, 4, 0.5f});
    auto* joint = tree->AddComponent<FixedJoint>();
    joint->connectedBody = anchor;
    joint->breakForce = 2000;
    tree->AddComponent<game::Tree>();
    Ref<GameObject> alive = tree;
    // Standing on an intact joint must not start the countdown, or the times measured below would
    // mean nothing.
    Tick(50);
    ASSERT_TRUE(alive) << "a standing tree stays";
    // An impulse of 500000 on 200 kg asks for a change of 2500 m/s, far more than a joint with a
    // break force of 2000 can hold.
    trunk->AddForce({0, 0, 500000}, ForceMode::Impulse);
    // The test for the tree being alive comes before the call on it, so a tree that is already
    // destroyed is not touched.
    ASSERT_TRUE(TickUntil([&] { return !joint || !alive || !tree->GetComponent<FixedJoint>(); }, 20));
    // Brackets the three seconds from both sides: still there about 2.8 s after the break, gone at
    // about 3.1 s.
    Tick(static_cast<int>(2.8f / frameTime));
    EXPECT_TRUE(alive);
    Tick(static_cast<int>(0.3f / frameTime));
    EXPECT_FALSE(alive);
}

} // namespace
