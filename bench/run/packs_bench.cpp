// What the packs cost a physics step once a run is warm: the ground probe, the four
// spawners with nothing due and with a pack due, and the flight of packs in the air.
// Each benchmark counts heap allocations per iteration (allocs_per_iter); the spawners
// are meant to allocate nothing but the packs they lay.

#include "app/Bot.h"
#include "content/Content.h"

#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Supplement.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/AllocationCounter.h"
#include "bench/support/TempData.h"

namespace {

using namespace engine;
using game::GameController;

/// stage 1.4 driven by the bot to 200 m: road, zombies and packs all live
struct WarmRun {
    Runtime rt;
    deadline::app::Bot bot;
    GameController* gc = nullptr;

    WarmRun() {
        bench_support::TempData();
        Log::SetLevel(LogLevel::Warning);
        Application::SetHeadless(true);
        Random::InitState(9);
        content::RegisterAll();
        game::GameProfiles::EnsureLoaded();
        GameController::gameProfile = game::GameProfiles::Find("1.4");
        SceneManager::LoadSceneNow("Game");
        bot.Attach(rt);
        for (int i = 0; i < 60 * 60; ++i) {
            rt.Frame(1.0f / 60);
            auto* c = game::Vehicle::controller.get();
            if (c && c->rigidbody() && c->rigidbody()->position().z >= 200) break;
        }
        gc = GameController::Instance;
    }
    float VehicleZ() const { return GameController::playerVehicle->transform()->position().z; }
};

template <class F>
void CountAllocations(benchmark::State& state, F&& body) {
    // the counter sees allocations at all: a pack made here counts
    const long probe = gAllocations.load();
    Destroy(Instantiate(Resources::LoadObject("Packs/Fuel")));
    state.counters["counter_live"] = gAllocations.load() > probe;
    body(); // warm
    const long before = gAllocations.load();
    for (auto _ : state) body();
    state.counters["allocs_per_iter"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_GroundProbe(benchmark::State& state) {
    WarmRun run;
    if (!run.gc) return state.SkipWithError("the run did not start");
    const float z = run.VehicleZ() + GameController::visibility;
    float x = -8;
    int hits = 0;
    CountAllocations(state, [&] {
        RaycastHit hit;
        hits += run.gc->ProbeGround(x, z, hit);
        x = x >= 8 ? -8 : x + 0.37f;
    });
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_GroundProbe)->Iterations(20000);

void BM_SpawnersNothingDue(benchmark::State& state) {
    WarmRun run;
    if (!run.gc) return state.SkipWithError("the run did not start");
    run.gc->SpawnPacks(); // catch up
    CountAllocations(state, [&] { run.gc->SpawnPacks(); });
}
BENCHMARK(BM_SpawnersNothingDue)->Iterations(20000);

// A repair pack due every step whose probe finds nothing (sight beyond the laid road):
// the draw, the probe and the count, without the pack itself.
void BM_SpawnerDueProbeMissed(benchmark::State& state) {
    WarmRun run;
    if (!run.gc) return state.SkipWithError("the run did not start");
    run.gc->SpawnPacks();
    GameController::visibility = 5000;
    CountAllocations(state, [&] {
        run.gc->repirPackTotal = 0;
        run.gc->SpawnPacks();
    });
    state.counters["placed_repair"] = run.gc->packsPlaced[0];
}
BENCHMARK(BM_SpawnerDueProbeMissed)->Iterations(20000);

// Twenty packs in flight toward the vehicle, one physics step each per iteration.
void BM_PacksInFlight(benchmark::State& state) {
    WarmRun run;
    if (!run.gc) return state.SkipWithError("the run did not start");
    std::vector<game::Supplement*> flying;
    const Vector3 at = GameController::playerVehicle->transform()->position() + Vector3{0, 0, 60};
    for (int i = 0; i < 20; ++i) {
        GameObject* g = Instantiate(Resources::LoadObject("Packs/Loot"), at + Vector3{i - 10.0f, 0, 0},
                                    Quaternion::identity());
        auto* s = g->GetComponent<game::Supplement>();
        s->followSpeed = 1e9f; // never quite arrives
        s->FollowTarget(GameController::playerVehicle->gameObject());
        flying.push_back(s);
    }
    CountAllocations(state, [&] {
        for (auto* s : flying) s->FixedUpdate();
    });
}
BENCHMARK(BM_PacksInFlight)->Iterations(20000);

} // namespace
