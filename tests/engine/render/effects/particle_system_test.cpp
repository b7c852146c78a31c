/*
 * Drives a ParticleSystem through its public settings and checks the particles that result: how
 * many there are, where they start, how they move and which random stream they use. Make returns a
 * stopped, empty system without rate emission. A test then fills it either with Emit, which adds
 * particles at once even while stopped, or with Play and Tick, which run its clock at 0.02 s per
 * frame. Stored positions and velocities are in the system's own space unless the simulation space
 * is World. The time scale and random state are global, so the fixture sets them before each test.
 */
#include "engine/render/effects/ParticleSystem.h"

#include "tests/support/World.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class ParticleTest : public testing_support::World {
protected:
    void SetUp() override {
        frameTime = 0.02f; // one physics step per frame
        Time::timeScale = 1;
        Random::InitState(7);
    }
    // The time scale outlives the fixture; a test that leaves it at 0 would freeze whatever runs
    // next in the same process.
    void TearDown() override { Time::timeScale = 1; }
    /// a system that starts stopped, so that each test sets it up first
    ParticleSystem* Make(const char* name = "PS") {
        auto* ps = GameObject::Create(name)->AddComponent<ParticleSystem>();
        // Stop ends emission but keeps live particles, so Clear is needed as well to start from
        // nothing.
        ps->Stop();
        ps->Clear();
        ps->main.startLifetime = 10;
        ps->emission.rateOverTime = 0;
        return ps;
    }
};

TEST_F(ParticleTest, RateOverTimeAndTheEndOfAOneShot) {
    ParticleSystem* ps = Make();
    ps->main.duration = 1;
    ps->main.loop = false;
    ps->main.startLifetime = 0.7f;
    // 50 per second at 0.02 s per frame is one particle per frame, hence 25 after 25 frames.
    ps->emission.rateOverTime = 50;
    ps->Play();
    Tick(25);
    EXPECT_EQ(ps->particleCount(), 25);
    Tick(25);
    EXPECT_FALSE(ps->isEmitting()) << "one cycle, then no more";
    EXPECT_TRUE(ps->isPlaying()) << "its particles still live";
    int live = ps->particleCount();
    // Of the 50 emitted, those older than 0.7 s, or 35 frames, have died. About 35 should be left,
    // and the loose bound allows for rounding.
    EXPECT_GT(live, 20);
    // The youngest particle was born around frame 50 and lives 35 frames; one more frame covers
    // rounding at the end of its life.
    Tick(36);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, BurstsFireOncePerCycle) {
    ParticleSystem* ps = Make();
    ps->main.duration = 1;
    ps->main.loop = true;
    // The first burst gives 30 at the start of the cycle, the second 10 at 0.5 s and 10 more at
    // 0.6 s. Nothing dies within the run because Make sets a lifetime of 10 s.
    ps->emission.bursts = {{0, 30}, {.time = 0.5f, .count = 10, .cycleCount = 2, .repeatInterval = 0.1f}};
    ps->Play();
    struct Step {
        int frames;
        int count;
    };
    // frame k steps the clock over [0.02 (k - 1), 0.02 k): 0.5 s falls in frame 26,
    // 0.6 s in frame 31, the next cycle begins in frame 51
    for (Step s : {Step{1, 30}, Step{24, 30}, Step{1, 40}, Step{4, 40}, Step{1, 50}, Step{19, 50}, Step{1, 80}}) {
        // The steps end on frames 1, 25, 26, 30, 31, 50 and 51, so each later burst is checked on
        // the frame before it and on its own frame.
        Tick(s.frames);
        EXPECT_EQ(ps->particleCount(), s.count) << "at " << Time::frameCount;
    }
}

TEST_F(ParticleTest, StopLetsParticlesFlyOnAndClearRemovesThem) {
    ParticleSystem* ps = Make();
    ps->main.startSpeed = 10;
    ps->emission.rateOverTime = 100;
    ps->Play();
    Tick(10);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    const int n = ps->particleCount();
    ASSERT_GT(n, 0);
    // Copied by value, since the entry itself changes as the particle moves. Index 0 still means
    // the same particle later because none dies in these few frames.
    Vector3 before = ps->particles()[0].position;
    Tick(10);
    EXPECT_EQ(ps->particleCount(), n) << "no new ones";
    EXPECT_NE(ps->particles()[0].position, before) << "the live ones keep moving";
    EXPECT_TRUE(ps->IsAlive());
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    EXPECT_TRUE(ps->isEmitting());
    // Playing again after a stop begins a new cycle instead of resuming the old clock.
    EXPECT_EQ(ps->time(), 0);

    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    Tick(3);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, ShapesPlaceAndAimParticles) {
    struct Case {
        ParticleSystemShapeType type;
        const char* name;
    };
    for (Case c : {Case{ParticleSystemShapeType::Cone, "cone"}, Case{ParticleSystemShapeType::Sphere, "sphere"},
                   Case{ParticleSystemShapeType::Box, "box"}}) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = Make(c.name);
        ps->transform()->SetPosition({10, 0, 0});
        ps->transform()->SetEulerAngles({0, 90, 0}); // the system's +z is world +x
        ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
        ps->main.startSpeed = 2;
        ps->shape.shapeType = c.type;
        ps->shape.angle = 30;
        ps->shape.radius = 2;
        ps->shape.scale = {2, 4, 6};
        ps->Emit(200);
        // No frame has passed since Emit, so the particles are still at their birth positions and
        // can be compared with the shape directly.
        for (const Particle& p : ps->particles()) {
            Vector3 local = ps->transform()->InverseTransformPoint(p.position);
            // Back in the system's frame, dividing by the start speed of 2 leaves a unit direction
            // whose z is the cosine of the angle to the system's forward axis.
            Vector3 dir = ps->transform()->InverseTransformDirection(p.velocity) / 2;
            ASSERT_NEAR(p.velocity.magnitude(), 2, 1e-4f);
            if (c.type == ParticleSystemShapeType::Cone) {
                // Cone particles start on a flat disc at the system's origin; the angle affects
                // their direction, not their starting depth.
                EXPECT_NEAR(local.z, 0, 1e-4f);
                EXPECT_LE(std::hypot(local.x, local.y), 2 + 1e-4f);
                EXPECT_GE(dir.z, std::cos(30 * Mathf::Deg2Rad) - 1e-4f) << "within the cone's opening";
            } else if (c.type == ParticleSystemShapeType::Sphere) {
                EXPECT_LE(local.magnitude(), 2 + 1e-4f);
                EXPECT_GT(Vector3::Dot(dir, local.normalized()), 0.999f) << "outward";
            } else {
                // The scale gives full edge lengths, so {2, 4, 6} allows 1, 2 and 3 to either side
                // of the centre.
                EXPECT_LE(std::abs(local.x), 1 + 1e-4f);
                EXPECT_LE(std::abs(local.y), 2 + 1e-4f);
                EXPECT_LE(std::abs(local.z), 3 + 1e-4f);
                EXPECT_NEAR(dir.z, 1, 1e-4f);
            }
        }
    }
    // a cone without angle or radius is a straight jet along the system's forward
    ParticleSystem* jet = Make("jet");
    jet->transform()->SetEulerAngles({0, 90, 0});
    jet->main.simulationSpace = ParticleSystemSimulationSpace::World;
    jet->shape.angle = 0;
    jet->shape.radius = 0;
    jet->main.startSpeed = 3;
    jet->Emit(5);
    for (const Particle& p : jet->particles()) EXPECT_NEAR(Vector3::Distance(p.velocity, {3, 0, 0}), 0, 1e-4f);
}

TEST_F(ParticleTest, StartSpeedCanBeChangedWhilePlaying) {
    ParticleSystem* ps = Make();
    ps->shape.angle = 0;
    ps->shape.radius = 0;
    ps->main.startSpeed = 5;
    EXPECT_EQ(ps->main.startSpeed.constant, 5);
    ps->Emit(1);
    ps->main.startSpeed = 30;
    ps->Emit(1);
    // The speed is taken when a particle is born: the first keeps 5 although the setting is now
    // 30.
    EXPECT_NEAR(ps->particles()[0].velocity.magnitude(), 5, 1e-4f);
    EXPECT_NEAR(ps->particles()[1].velocity.magnitude(), 30, 1e-4f);
    // ranges draw per particle within their ends
    ps->main.startSpeed = MinMax::Between(1, 2);
    ps->Emit(50);
    // Starts at 2 to skip the two particles emitted with fixed speeds.
    for (int i = 2; i < ps->particleCount(); ++i) {
        float v = ps->particles()[i].velocity.magnitude();
        EXPECT_GE(v, 1 - 1e-4f);
        EXPECT_LE(v, 2 + 1e-4f);
    }
}

TEST_F(ParticleTest, GravityAndSimulationSpace) {
    ParticleSystem* world = Make("W");
    ParticleSystem* local = Make("L");
    for (ParticleSystem* ps : {world, local}) {
        // With no start speed and no radius, the particles move by gravity alone from a known
        // point.
        ps->main.startSpeed = 0;
        ps->main.gravityModifier = 1;
        ps->shape.radius = 0;
    }
    world->main.simulationSpace = ParticleSystemSimulationSpace::World;
    world->Emit(1);
    local->Emit(1);
    world->Play();
    local->Play();
    Tick(50);
    EXPECT_NEAR(world->particles()[0].velocity.y, -9.81f, 1e-3f) << "1 s of full gravity";
    // moving the systems drags only the local-space particle along
    Vector3 w0 = world->WorldPosition(world->particles()[0]);
    Vector3 l0 = local->WorldPosition(local->particles()[0]);
    world->transform()->SetPosition({5, 0, 0});
    local->transform()->SetPosition({5, 0, 0});
    // Compared exactly: a world-space particle's stored position does not depend on the transform.
    EXPECT_EQ(world->WorldPosition(world->particles()[0]), w0);
    EXPECT_NEAR(Vector3::Distance(local->WorldPosition(local->particles()[0]), l0 + Vector3{5, 0, 0}), 0, 1e-4f);
    // gravity pulls down in the world even when the local system is turned over
    local->transform()->SetEulerAngles({180, 0, 0});
    // Read after the turn, because turning the system also turns the world direction of a velocity
    // stored in local space. The difference below then holds nothing but the new gravity.
    Vector3 v0 = local->transform()->TransformDirection(local->particles()[0].velocity);
    Tick(5);
    Vector3 dv = local->transform()->TransformDirection(local->particles()[0].velocity) - v0;
    // Five frames are 0.1 s, so gravity adds 0.981 straight down in world axes.
    EXPECT_NEAR(Vector3::Distance(dv, {0, -9.81f * 0.1f, 0}), 0, 1e-3f);
}

TEST_F(ParticleTest, PausedTimeFreezesUnlessUnscaled) {
    ParticleSystem* scaled = Make("S");
    ParticleSystem* real = Make("R");
    real->main.useUnscaledTime = true;
    for (ParticleSystem* ps : {scaled, real}) {
        ps->emission.rateOverTime = 50;
        ps->Play();
    }
    Time::timeScale = 0;
    // Frames still pass at time scale 0. The unscaled system sees 50 × 0.02 = 1 s and emits its 50
    // particles, while the scaled one sees no time at all.
    Tick(50);
    EXPECT_EQ(scaled->particleCount(), 0);
    EXPECT_EQ(real->particleCount(), 50);
}

TEST_F(ParticleTest, LightsFollowTheMultiplierAndTheirLimit) {
    ParticleSystem* ps = Make();
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->Emit(40);
    // Begins with a leftover light, so an empty result proves that GetLights clears the vector
    // even while the module is off.
    std::vector<ParticleLight> out{ParticleLight{}};
    ps->GetLights(out);
    EXPECT_TRUE(out.empty()) << "the module is off by default";
    ps->lights.enabled = true;
    ps->lights.maxLights = 5;
    ps->lights.intensity = 2;
    ps->lights.intensityMultiplier = 1.25f;
    ps->GetLights(out);
    ASSERT_EQ(out.size(), 5u);
    // Intensity times multiplier: 2 × 1.25 = 2.5.
    for (auto& l : out) EXPECT_FLOAT_EQ(l.intensity, 2.5f);
    ps->lights.ratio = 0;
    ps->GetLights(out);
    EXPECT_TRUE(out.empty());
}

TEST_F(ParticleTest, SeedReproducesTheParticles) {
    auto run = [&](uint64_t seed) {
        // These systems do not collide, so they draw from the effects stream; equal runs therefore
        // need InitState to seed that stream too.
        Random::InitState(seed);
        ParticleSystem* ps = Make();
        ps->main.startSpeed = MinMax::Between(1, 5);
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        ps->Emit(20);
        std::vector<Vector3> out;
        // The sum folds position and velocity into one value, so a change in either is very likely
        // to show.
        for (auto& p : ps->particles()) out.push_back(p.position + p.velocity);
        return out;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

TEST_F(ParticleTest, OnlyCollidingSystemsDrawFromTheGameplayStream) {
    // a system that touches nothing is looks only: however many it emits, play stays the same
    ParticleSystem* looks = Make("Looks");
    // Speed range, colour range, shape and direction spread each call for random numbers, which
    // gives every one of them a chance to disturb the gameplay stream.
    looks->main.startSpeed = MinMax::Between(1, 5);
    looks->main.startColor.range = true;
    looks->shape.shapeType = ParticleSystemShapeType::Sphere;
    looks->shape.randomDirectionAmount = 0.5f;
    const Random::State gameplay = Random::GetState();
    const Random::State effects = Random::GetEffectsState();
    looks->Emit(50);
    EXPECT_EQ(Random::GetState(), gameplay);
    EXPECT_NE(Random::GetEffectsState(), effects);

    // one whose particles can strike colliders decides what gets hit, so it draws for play
    ParticleSystem* hits = Make("Hits");
    hits->main.startSpeed = MinMax::Between(1, 5);
    hits->collision.enabled = true;
    // Taken again because the first system has moved the effects stream. The gameplay snapshot is
    // still current, as that stream was just shown to be unchanged.
    const Random::State effectsBefore = Random::GetEffectsState();
    hits->Emit(5);
    EXPECT_NE(Random::GetState(), gameplay);
    EXPECT_EQ(Random::GetEffectsState(), effectsBefore);
}

TEST_F(ParticleTest, PlayOnAwakeAndMaxParticles) {
    // Created without Make, which would stop it; here the automatic start is what is tested.
    auto* ps = GameObject::Create("Auto")->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying());
    ps->main.maxParticles = 7;
    // 1000 per second would add 20 particles per frame, so the cap of 7 is reached in the first
    // frame and must hold through the rest.
    ps->emission.rateOverTime = 1000;
    Tick(10);
    EXPECT_EQ(ps->particleCount(), 7);
}

} // namespace
