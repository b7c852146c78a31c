// BM_BossFight: the boss stage's densest second. The bot plays the first boss stage
// headless with the Golf; every frame (game logic, animation, particles with their
// collisions, blasts and physics) is timed from one frame's start to the next while the
// boss is in the air, with its rockets, their blasts and the stage's crowd about it.
// Counters: densestSecondMs, the mean frame of the worst 60 frames in a row;
// worstFrameMs; meanFrameMs over the fight. Target: 2 ms a frame on one core.

#include "app/Sim.h"
#include "bench/support/TempData.h"

#include "game/enemies/BossHelicopter.h"
#include "game/enemies/Explode.h"
#include "game/enemies/Zombie.h"

#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

void BM_BossFight(benchmark::State& state) {
    bench_support::TempData();
    Log::SetLevel(LogLevel::Warning);
    Application::SetHeadless(true);
    double densest = 0, worst = 0, total = 0;
    long frames = 0;
    int crowd = 0;
    bool killed = true;
    for (auto _ : state) {
        std::vector<double> fight;
        Clock::time_point last{};
        bool timing = false;
        auto frame = [&] {
            const Clock::time_point now = Clock::now();
            if (timing) fight.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            game::BossHelicopter* boss = game::BossHelicopter::current.get();
            timing = boss && !boss->isDead;
            if (timing) crowd = std::max(crowd, static_cast<int>(FindObjectsOfType<game::Zombie>().size()));
            last = Clock::now();
        };
        auto r = deadline::app::PlayStage({.stage = "1.4", .vehicle = "Golf", .seed = 1, .onFrame = frame});
        killed = killed && r.bossKilled;
        for (size_t i = 0; i + 60 <= fight.size(); ++i) {
            double sum = 0;
            for (size_t k = i; k < i + 60; ++k) sum += fight[k];
            densest = std::max(densest, sum / 60);
        }
        for (double ms : fight) {
            worst = std::max(worst, ms);
            total += ms;
        }
        frames += static_cast<long>(fight.size());
    }
    state.SetLabel(killed ? "boss shot down" : "boss NOT shot down");
    state.counters["densestSecondMs"] = densest;
    state.counters["worstFrameMs"] = worst;
    state.counters["meanFrameMs"] = frames ? total / static_cast<double>(frames) : 0;
    state.counters["fightFrames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["mostZombies"] = crowd;
}
BENCHMARK(BM_BossFight)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
