// The cost of a stage: one frame of a run in the middle of a stage, split into game
// logic, physics and road assembly; and whole headless runs as `deadline sim` plays them.

#include "app/Bot.h"
#include "app/Sim.h"
#include "bench/support/TempData.h"
#include "content/Content.h"

#include "game/data/Data.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace engine;
using game::GameController;
using Clock = std::chrono::steady_clock;
using bench_support::TempData;

// Frames of the bot driving stage 3.3 from 300 m on (the road, packs of scenery and
// the vehicle all live); physics measured between the first and last physics hooks.
void BM_StageFrame(benchmark::State& state) {
    TempData();
    Log::SetLevel(LogLevel::Warning);
    Application::SetHeadless(true);
    Runtime rt;
    Random::InitState(5);
    content::RegisterAll();
    game::GameProfiles::EnsureLoaded();
    GameController::gameProfile = game::GameProfiles::Find("3.3");
    SceneManager::LoadSceneNow("Game");
    deadline::app::Bot bot;
    bot.Attach(rt);
    double physics = 0;
    Clock::time_point t0;
    rt.AddHook(Phase::Physics, [&] { t0 = Clock::now(); }, INT_MIN);
    rt.AddHook(Phase::Physics, [&] { physics += std::chrono::duration<double>(Clock::now() - t0).count(); }, INT_MAX);
    const float dt = 1.0f / 60;
    for (int i = 0; i < 60 * 120; ++i) {
        rt.Frame(dt);
        auto* c = game::Vehicle::controller.get();
        if (c && c->rigidbody() && c->rigidbody()->position().z >= 300) break;
    }
    if (!GameController::Instance || !game::Vehicle::controller) {
        state.SkipWithError("the run did not start");
        return;
    }
    physics = 0;
    const double road0 = GameController::roadAssemblySeconds;
    double total = 0;
    for (auto _ : state) {
        auto a = Clock::now();
        rt.Frame(dt);
        total += std::chrono::duration<double>(Clock::now() - a).count();
    }
    const double road = GameController::roadAssemblySeconds - road0;
    const double n = static_cast<double>(state.iterations());
    state.counters["physics_us"] = 1e6 * physics / n;
    state.counters["road_us"] = 1e6 * road / n;
    state.counters["game_us"] = 1e6 * (total - physics - road) / n;
    state.counters["z"] = game::Vehicle::controller->rigidbody()->position().z;
}
BENCHMARK(BM_StageFrame)->Iterations(1800)->Unit(benchmark::kMicrosecond);

// A whole run of the longest stage with the bot: simulated seconds per wall second.
void BM_SimLongestStage(benchmark::State& state) {
    TempData();
    Log::SetLevel(LogLevel::Warning);
    std::string longest;
    {
        Runtime rt;
        game::GameProfiles::EnsureLoaded();
        int best = 0;
        for (const game::GameProfile* p : game::GameProfiles::Campaign())
            if (p->length > best) best = p->length, longest = p->name;
    }
    double simulated = 0, wall = 0;
    bool allFinished = true;
    for (auto _ : state) {
        auto a = Clock::now();
        auto r = deadline::app::PlayStage({.stage = longest, .seed = 11});
        wall += std::chrono::duration<double>(Clock::now() - a).count();
        simulated += r.simulated;
        allFinished = allFinished && r.finished;
    }
    state.SetLabel(longest + (allFinished ? " finished" : " NOT finished"));
    state.counters["realtime_x"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_SimLongestStage)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
