// The occlusion sweep and the scene dressing in a running stage: the time of one sweep
// from the camera to the car, and the heap allocations of the sweep and of the dressing's
// per-step work once warm (both should be none).

#include "app/Bot.h"
#include "bench/support/AllocationCounter.h"
#include "bench/support/TempData.h"
#include "content/Content.h"

#include "game/front/FadeObject.h"
#include "game/front/dressing/SceneDressing.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

namespace {

using namespace engine;
using game::GameController;
using Clock = std::chrono::steady_clock;
using bench_support::TempData;

/// a stage driven by the bot to `z`; the scene's fade manager is taken out of the
/// runtime's loop so that the benchmark can run (and time) its step itself
struct Stage {
    Runtime rt;
    deadline::app::Bot bot;
    game::FadeObjectManager* fade = nullptr;

    Stage(const char* name, float z, bool drive = true) {
        TempData();
        Log::SetLevel(LogLevel::Warning);
        Application::SetHeadless(true);
        Random::InitState(5);
        content::RegisterAll();
        game::GameProfiles::EnsureLoaded();
        GameController::gameProfile = game::GameProfiles::Find(name);
        SceneManager::LoadSceneNow("Game");
        if (drive) bot.Attach(rt);
        for (int i = 0; i < 60 * 120 && drive; ++i) {
            rt.Frame(1.0f / 60);
            auto* c = game::Vehicle::controller.get();
            if (c && c->rigidbody() && c->rigidbody()->position().z >= z) break;
        }
        if (!drive) rt.Run(3);
        if (GameObject* g = GameObject::Find("FadeObjectManager")) fade = g->GetComponent<game::FadeObjectManager>();
        if (fade) fade->SetEnabled(false);
    }
    bool ok() const { return fade && GameController::Instance && game::Vehicle::controller; }
};

// One sweep per physics step while the bot drives stage 3.3 from 300 m on, as the game
// runs it (the manager's step at the start of every physics step).
void BM_FadeSweepWhileDriving(benchmark::State& state) {
    Stage s("3.3", 300);
    if (!s.ok()) {
        state.SkipWithError("the run did not start");
        return;
    }
    double swept = 0;
    long steps = 0, allocations = 0, faded = 0;
    s.rt.AddHook(Phase::FixedStep, [&] {
        const long a = gAllocations.load();
        const auto t0 = Clock::now();
        s.fade->FixedUpdate();
        swept += std::chrono::duration<double>(Clock::now() - t0).count();
        allocations += gAllocations.load() - a;
        faded += static_cast<long>(s.fade->fadeObjectList.size());
        ++steps;
    }, INT_MIN);
    for (int i = 0; i < 120; ++i) s.rt.Frame(1.0f / 60); // warm
    swept = 0;
    steps = allocations = faded = 0;
    for (auto _ : state) s.rt.Frame(1.0f / 60);
    state.counters["sweep_us"] = steps ? 1e6 * swept / static_cast<double>(steps) : 0;
    state.counters["allocs_per_step"] = steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0;
    state.counters["faded_per_step"] = steps ? static_cast<double>(faded) / static_cast<double>(steps) : 0;
    state.counters["z"] = game::Vehicle::controller->rigidbody()->position().z;
}
BENCHMARK(BM_FadeSweepWhileDriving)->Iterations(1800)->Unit(benchmark::kMicrosecond);

// The densest case: the car parked behind a house, the sweep through walls, roof and the
// trees beside it, step after step.
void BM_FadeSweepThroughAHouse(benchmark::State& state) {
    Stage s("3.3", 0, false);
    if (!s.ok()) {
        state.SkipWithError("the run did not start");
        return;
    }
    GameObject* piece = Instantiate(Resources::LoadObject("Road/Houses"), Vector3{0, 0, 600}, Quaternion::identity());
    Instantiate(Resources::LoadObject("Road/Forest"), Vector3{0, 0, 640}, Quaternion::identity());
    s.rt.Frame(1.0f / 60);
    game::FadeObject* house = nullptr;
    for (game::FadeObject* f : piece->GetComponentsInChildren<game::FadeObject>())
        if (f->transform()->parent()->gameObject()->name == "House") house = f;
    Rigidbody* body = game::Vehicle::controller->rigidbody();
    body->SetIsKinematic(true);
    const Vector3 h = house->transform()->position();
    const Vector3 at{h.x, 0.8f, h.z + 7};
    for (int i = 0; i < 150; ++i) {
        body->MovePosition(at);
        GameController::playerVehicle->transform()->SetPosition(at);
        s.rt.Frame(1.0f / 60);
    }
    s.fade->FixedUpdate();
    s.fade->FixedUpdate();
    const long a = gAllocations.load();
    for (auto _ : state) s.fade->FixedUpdate();
    state.counters["allocs_per_step"] =
        static_cast<double>(gAllocations.load() - a) / static_cast<double>(state.iterations());
    state.counters["faded"] = static_cast<double>(s.fade->fadeObjectList.size());
    if (!house->faded) state.SkipWithError("the house was not faded");
}
BENCHMARK(BM_FadeSweepThroughAHouse)->Unit(benchmark::kMicrosecond);

// The dressing's per-step and per-frame work over every dressed object of a stage:
// props waiting for the car, fires flickering, text shadows, clean-up checks.
void BM_DressingStep(benchmark::State& state) {
    Stage s("3.3", 300);
    if (!s.ok()) {
        state.SkipWithError("the run did not start");
        return;
    }
    std::vector<Behaviour*> fixed, frame;
    for (auto* c : FindObjectsOfType<game::RigidbodyHelper>()) fixed.push_back(c);
    for (auto* c : FindObjectsOfType<game::TextSync>()) fixed.push_back(c);
    for (auto* c : FindObjectsOfType<game::AutoDestroy>()) frame.push_back(c);
    for (auto* c : FindObjectsOfType<game::ParticleSystemListFlicker>()) frame.push_back(c);
    for (int i = 0; i < 10; ++i) {
        for (Behaviour* b : fixed) b->FixedUpdate();
        for (Behaviour* b : frame) b->Update();
    }
    const long a = gAllocations.load();
    for (auto _ : state) {
        for (Behaviour* b : fixed) b->FixedUpdate();
        for (Behaviour* b : frame) b->Update();
    }
    state.counters["components"] = static_cast<double>(fixed.size() + frame.size());
    state.counters["allocs_per_step"] =
        static_cast<double>(gAllocations.load() - a) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DressingStep)->Unit(benchmark::kMicrosecond);

} // namespace
