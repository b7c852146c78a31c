// The zombie spawner and the boss: zombies at the sight distance ahead up to a target
// of distance times density, never beyond the finish, on the roof or behind the start;
// the boss once the vehicle has come far enough, and only once.

#include "RunFixture.h"

#include "game/enemies/Zombie.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

using game::Zombie;

class ZombieSpawn : public RunWorld {
protected:
    GameController* gc = nullptr;

    ZombieSpawn() {
        Resources::Register("Road/TestStart", [] { return BuildPiece("Start", 30, false, {"Road/TestStart"}); });
        // a bare zombie: the spawner only places it and hands it its chances
        Resources::Register("Enemies/TestZombie", [] {
            GameObject* g = GameObject::Create("TestZombie");
            g->AddComponent<Zombie>()->SetEnabled(false);
            return g;
        });
        Resources::Register("Enemies/TestBoss", [] { return GameObject::Create("TestBoss"); });
    }

    /// a run held still after its first run; the test moves the vehicle and spawns itself
    GameController* HandRun(GameProfile p) {
        p.zombie = {"Enemies/TestZombie"};
        p.jump = 0.3f;
        p.vomit = 0.2f;
        p.bomb = 0.1f;
        gc = Run(p);
        Tick();
        EXPECT_TRUE(gc->startError().empty()) << gc->startError();
        gc->SetEnabled(false);
        gc->CancelInvoke();
        for (int i = 0; i < 5; ++i) gc->AddRoadForward(); // the road beyond the safe distance
        GameController::visibility = 100;
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 500});
        ground->AddComponent<BoxCollider>(Vector3(40, 1, 1400));
        return gc;
    }
    /// the vehicle's root at `z`, then `steps` physics steps' spawning
    void SpawnAt(float z, int steps = 1) {
        GameController::playerVehicle->transform()->SetPosition({0, 0.9f, z});
        for (int i = 0; i < steps; ++i) gc->SpawnZombies();
    }
    static std::vector<Zombie*> Zombies() { return FindObjectsOfType<Zombie>(true); }
};

TEST_F(ZombieSpawn, PlacesOneAStepUpToDistanceTimesDensityAtTheSightDistance) {
    GameProfile p = Profile(2000);
    p.zombieOnRoad = engine::AnimationCurve::Constant(0, 1, 0.2f);
    HandRun(p);
    GameController::zombieNumberMultiplier = 1.2f;
    SpawnAt(150, 10);
    EXPECT_EQ(GameController::zombieTotal, 10) << "one a step";
    SpawnAt(150, 100);
    EXPECT_EQ(GameController::zombieTotal, 36) << "trunc(150 x 0.2 x 1.2)";
    auto zombies = Zombies();
    ASSERT_EQ(zombies.size(), 36u);
    for (Zombie* z : zombies) {
        Vector3 at = z->transform()->position();
        EXPECT_NEAR(at.z, 250, 1e-3f);
        EXPECT_GE(at.x, -10);
        EXPECT_LE(at.x, 10);
        EXPECT_NEAR(at.y, 0, 1e-3f) << "on the ground the probe found";
        EXPECT_FLOAT_EQ(z->jumpChance, 0.3f);
        EXPECT_FLOAT_EQ(z->vomitChance, 0.2f);
        EXPECT_FLOAT_EQ(z->bombChance, 0.1f);
    }
    SpawnAt(155, 10);
    EXPECT_EQ(GameController::zombieTotal, 37) << "the target grew by one";
}

TEST_F(ZombieSpawn, NothingBeyondTheFinishOnARoofOrBehindTheStart) {
    GameProfile p = Profile(400);
    p.zombieOnRoad = engine::AnimationCurve::Constant(0, 1, 0.5f);
    HandRun(p);
    SpawnAt(350, 50);
    EXPECT_EQ(GameController::zombieTotal, 0) << "350 + 100 lies beyond the finish at 400";
    SpawnAt(-50, 50);
    EXPECT_EQ(GameController::zombieTotal, 0) << "reversing behind the start";

    // a roof 4 m up over the whole spawning band
    GameObject* roof = GameObject::Create("Roof");
    roof->transform()->SetPosition({0, 3.5f, 300});
    roof->AddComponent<BoxCollider>(Vector3(30, 1, 20));
    SpawnAt(200, 50);
    EXPECT_EQ(GameController::zombieTotal, 0) << "no zombie on a roof";
    DestroyImmediate(roof);
    SpawnAt(200, 50);
    EXPECT_EQ(GameController::zombieTotal, 50);
}

TEST_F(ZombieSpawn, TheBossIsDeployedOnceTheBodyHasComeFarEnoughAndOnlyOnce) {
    GameProfile p = Profile(2000);
    p.boss = {"Enemies/TestBoss"};
    p.bossDeployDistance = 300;
    HandRun(p);
    gc->reachedDistance = 299.9f;
    gc->DeployBossIfDue();
    EXPECT_FALSE(gc->bossDeployed);
    EXPECT_EQ(GameObject::Find("TestBoss(Clone)"), nullptr);
    gc->reachedDistance = 300;
    gc->DeployBossIfDue();
    EXPECT_TRUE(gc->bossDeployed);
    GameObject* boss = GameObject::Find("TestBoss(Clone)");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->transform()->position(), Vector3(0, 100, 0));
    DestroyImmediate(boss);
    gc->reachedDistance = 500;
    gc->DeployBossIfDue();
    EXPECT_EQ(GameObject::Find("TestBoss(Clone)"), nullptr) << "once per run";
}

} // namespace
} // namespace run_test
