// Cost of one particle simulation step with collisions against a physics world.

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/effects/ParticleSystem.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

/// grazing: every particle skims the ground, so none escapes the sweep (the worst case)
void Run(benchmark::State& state, bool grazing) {
    Log::SetConsole(false);
    Runtime rt;
    Random::InitState(1);
    const int count = static_cast<int>(state.range(0));
    // a ground and a scatter of crates, as on a stretch of road
    GameObject::Create("Ground")->AddComponent<BoxCollider>(Vector3{200, 1, 200}, Vector3{0, -0.5f, 0});
    for (int i = 0; i < 40; ++i) {
        GameObject* crate = GameObject::Create("Crate");
        crate->transform()->SetPosition({Random::Range(-12.0f, 12.0f), 0.5f, Random::Range(-12.0f, 12.0f)});
        crate->AddComponent<BoxCollider>(Vector3{1, 1, 1});
    }
    auto* ps = GameObject::Create("Spray")->AddComponent<ParticleSystem>();
    ps->transform()->SetPosition({0, 4, 0});
    ps->emission.rateOverTime = 0;
    ps->main.maxParticles = count;
    ps->main.startLifetime = 1000;
    ps->main.startSpeed = 8;
    ps->main.startSize = 0.1f;
    ps->main.gravityModifier = 1;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->shape.radius = 3;
    if (grazing) {
        ps->transform()->SetPosition({0, 0.06f, 0});
        ps->transform()->SetEulerAngles({0, 0, 0});
        ps->shape.shapeType = ParticleSystemShapeType::Box;
        ps->shape.scale = {20, 0, 20};
        ps->main.startSpeed = 3;
        ps->shape.randomDirectionAmount = 0.3f;
    }
    ps->collision.enabled = true;
    ps->collision.bounce = 0.5f;
    ps->collision.dampen = 0.1f;
    rt.Frame(0.02f); // the world takes the colliders in

    // every 50 steps a fresh cloud, so the run covers flight, first hits and bouncing
    int step = 0;
    for (auto _ : state) {
        if (step++ % 50 == 0) {
            state.PauseTiming();
            ps->Clear();
            ps->Emit(count);
            state.ResumeTiming();
        }
        ps->Simulate(0.02f);
    }
    state.counters["hits/step"] = benchmark::Counter(static_cast<double>(ps->collisionEventCount()));
    state.SetItemsProcessed(state.iterations() * count);
}
void BM_ParticleCollisions(benchmark::State& state) { Run(state, false); }
void BM_ParticleCollisionsGrazing(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_ParticleCollisions)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleCollisionsGrazing)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
