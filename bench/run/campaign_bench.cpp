// The whole campaign as `deadline sim --campaign` plays it: one seed, from a fresh record to
// the last stage, showroom visits and retries included. Run it pinned to one core
// (taskset -c N) for the figure that counts: its wall time should stay under a minute.

#include "app/Campaign.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_WholeCampaign(benchmark::State& state) {
    engine::Log::SetLevel(engine::LogLevel::Warning);
    double simulated = 0, wall = 0;
    int runs = 0;
    bool finished = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const deadline::app::CampaignResult c = deadline::app::PlayCampaign({.seed = 1});
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!c.error.empty()) {
            state.SkipWithError(c.error.c_str());
            return;
        }
        simulated += c.simulated;
        finished = finished && c.finished;
        for (const auto& st : c.stages) runs += static_cast<int>(st.attempts.size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / n;
    state.counters["simulated_s"] = simulated / n;
    state.counters["realtime_x"] = wall > 0 ? simulated / wall : 0;
    state.counters["runs"] = runs / n;
    state.counters["finished"] = finished ? 1 : 0;
}
BENCHMARK(BM_WholeCampaign)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
