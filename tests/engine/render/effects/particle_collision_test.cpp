/*
 * Shoots particles at box colliders and checks what the collision module reports and what it does
 * to the particles. The fixture builds a stopped system at the origin that fires along +z at a
 * wall, with a HitLog on each object. Particles come from explicit Emit calls, since the emission
 * rate is zero, and Tick then flies them into the wall. During the callback the system's log
 * fetches the contact details, which the tests compare with the known geometry.
 */
#include "engine/physics/Physics.h"
#include "engine/render/effects/ParticleSystem.h"

#include "tests/support/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

/// Records OnParticleCollision and, on the system's side, reads the events.
class HitLog : public Behaviour {
public:
    ParticleSystem* system = nullptr; // set on the system's side only
    std::vector<GameObject*> others;
    std::vector<ParticleCollisionEvent> events;
    std::vector<ParticleCollisionEvent> seen;
    void OnParticleCollision(GameObject* other) override {
        others.push_back(other);
        if (system) {
            // The events vector holds one delivery at a time, so its contents are appended to seen
            // to keep those of earlier frames.
            system->GetCollisionEvents(other, events);
            seen.insert(seen.end(), events.begin(), events.end());
        }
    }
};

class ParticleCollisionTest : public testing_support::World {
protected:
    void SetUp() override {
        // At speed 20 a particle moves 0.4 per frame, so it needs about 24 frames to bring its
        // centre to z = 9.4, where its 0.1 radius touches the wall.
        frameTime = 0.02f;
        Random::InitState(11);
        wall = GameObject::Create("Wall");
        wall->layer = 8;
        wall->transform()->SetPosition({0, 0, 10});
        wall->AddComponent<BoxCollider>(Vector3{10, 10, 1}); // front face at z = 9.5
        wallLog = wall->AddComponent<HitLog>();

        GameObject* g = GameObject::Create("Spray");
        ps = g->AddComponent<ParticleSystem>();
        // A new system starts playing by itself, so it is stopped and emptied before the settings
        // change.
        ps->Stop();
        ps->Clear();
        ps->emission.rateOverTime = 0;
        ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
        ps->main.startSpeed = 20;
        ps->main.startSize = 0.2f;
        ps->main.startLifetime = 5;
        // Without a cone angle the particles fly parallel to +z, so the normal and the speed at
        // the hit are known exactly.
        ps->shape.angle = 0;
        ps->shape.radius = 0.5f;
        ps->collision.enabled = true;
        psLog = g->AddComponent<HitLog>();
        psLog->system = ps;
        Tick(); // let the physics world take the wall in
    }

    GameObject* wall = nullptr;
    HitLog* wallLog = nullptr;
    ParticleSystem* ps = nullptr;
    HitLog* psLog = nullptr;
};

TEST_F(ParticleCollisionTest, EventsReachBothSidesWithPointsOnTheSurface) {
    for (auto quality : {ParticleCollisionQuality::Medium, ParticleCollisionQuality::High}) {
        SCOPED_TRACE(static_cast<int>(quality));
        psLog->others.clear();
        psLog->seen.clear();
        wallLog->others.clear();
        ps->collision.quality = quality;
        ps->collision.lifetimeLoss = 1; // rockets: gone at the first hit
        ps->Play();
        ps->Emit(20);
        // 40 frames are enough to reach the wall but only 0.8 s of the 5 s lifetime, so an empty
        // system means death by collision, not by age.
        Tick(40);
        EXPECT_EQ(ps->particleCount(), 0) << "every particle died on the wall";
        ASSERT_FALSE(psLog->others.empty());
        for (GameObject* o : psLog->others) EXPECT_EQ(o, wall);
        ASSERT_FALSE(wallLog->others.empty());
        for (GameObject* o : wallLog->others) EXPECT_EQ(o, ps->gameObject()) << "the struck side hears who hit it";
        ASSERT_EQ(psLog->seen.size(), 20u);
        for (const ParticleCollisionEvent& e : psLog->seen) {
            EXPECT_NEAR(e.intersection.z, 9.5f, 0.02f) << "on the wall's front face";
            // The bound is the emitter's radius of 0.5 plus the particle's own radius of 0.1, with
            // a little slack for rounding.
            EXPECT_LE(std::abs(e.intersection.x), 0.5f + 0.1f + 1e-3f);
            EXPECT_NEAR(Vector3::Distance(e.normal, {0, 0, -1}), 0, 1e-3f);
            // The event carries the velocity from before the hit, still pointing into the wall.
            EXPECT_NEAR(e.velocity.z, 20, 1e-3f);
            EXPECT_EQ(e.colliderComponent.get(), wall->GetComponent<BoxCollider>());
        }
    }
}

TEST_F(ParticleCollisionTest, BouncesAndLayerMasks) {
    struct Case {
        int mask;
        float bounce;
        bool hits;
        float endSpeedZ; // velocity along z after the run
    };
    const Case cases[] = {
        {~0, 1, true, -20},        // straight back
        {~0, 0, true, 0},          // stops on the face
        {~(1 << 8), 1, false, 20}, // the wall's layer is not in the mask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounce);
        // Removes the previous case's particle, so that particles()[0] below is the one just
        // emitted.
        ps->Clear();
        psLog->others.clear();
        ps->collision.collidesWith = c.mask;
        ps->collision.bounce = c.bounce;
        ps->Play();
        ps->Emit(1);
        // 30 frames cover 12 units: time enough to hit and react, or to pass through the masked
        // wall and out behind it.
        Tick(30);
        ASSERT_EQ(ps->particleCount(), 1);
        EXPECT_EQ(!psLog->others.empty(), c.hits);
        EXPECT_NEAR(ps->particles()[0].velocity.z, c.endSpeedZ, 1e-3f);
        const float z = ps->particles()[0].position.z;
        if (c.hits) {
            EXPECT_LT(z, 9.5f - 0.09f) << "never into the wall";
        }
        if (c.hits && c.bounce == 0) {
            EXPECT_NEAR(z, 9.5f - 0.1f, 0.01f) << "resting one radius off the face";
        }
    }
}

TEST_F(ParticleCollisionTest, LocalSpaceSystemsCollideWhereTheyAreInTheWorld) {
    // turned to face +x, with a second wall there; the first one is out of the way
    GameObject* side = GameObject::Create("Side");
    side->transform()->SetPosition({10, 0, 0});
    side->AddComponent<BoxCollider>(Vector3{1, 10, 10}); // face at x = 9.5
    // This yaw turns local +z into world +x. The same shot is then (0, 0, 20) in the particle's
    // stored velocity and (20, 0, 0) in the event.
    ps->transform()->SetEulerAngles({0, 90, 0});
    ps->main.simulationSpace = ParticleSystemSimulationSpace::Local;
    ps->Play();
    ps->Emit(1);
    Tick(30);
    ASSERT_EQ(psLog->seen.size(), 1u);
    EXPECT_NEAR(psLog->seen[0].intersection.x, 9.5f, 0.02f);
    EXPECT_NEAR(psLog->seen[0].velocity.x, 20, 1e-3f) << "reported in world axes";
    EXPECT_NEAR(ps->particles()[0].velocity.z, -20, 1e-3f) << "bounced back along the system's own z";
}

TEST_F(ParticleCollisionTest, TriggersAreNotHitAndTheListIsReused) {
    wall->GetComponent<BoxCollider>()->SetIsTrigger(true);
    ps->Play();
    ps->Emit(5);
    Tick(30);
    EXPECT_TRUE(psLog->others.empty());

    wall->GetComponent<BoxCollider>()->SetIsTrigger(false);
    // The first five particles went through the trigger; they are dropped so that the total counts
    // just those from the loop.
    ps->Clear();
    ps->collision.lifetimeLoss = 1;
    std::vector<ParticleCollisionEvent> list;
    // Room for far more than one group of ten, so the storage has no need to move and a changed
    // pointer would mean the vector was replaced.
    list.reserve(64);
    const auto* before = list.data();
    int total = 0;
    for (int frame = 0; frame < 70; ++frame) {
        if (frame < 40 && frame % 5 == 0) ps->Emit(10); // 80 in all, each hits about 24 frames later
        Tick();
        total += ps->GetCollisionEvents(wall, list);
        EXPECT_EQ(list.data(), before) << "filled in place";
    }
    // Eight groups of ten leave in frames 0 to 35, and the last lands near frame 59. Each particle
    // dies at its first hit, so an exact 80 also shows that no event is handed out again in a
    // later frame.
    EXPECT_EQ(total, 80);
}

} // namespace
