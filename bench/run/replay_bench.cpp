// Replays: what recording adds to a frame of a bot run, the bytes a second of play takes
// on disk, and how much faster than real time the longest stage verifies.

#include "app/ReplayVerify.h"
#include "app/Sim.h"
#include "bench/support/TempData.h"

#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "game/run/ReplayRecorder.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

/// the longest stage of the campaign
constexpr const char* kLongest = "3.4";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The same bot run with and without recording; the difference per frame is what recording costs.
void BM_RecordingCostPerFrame(benchmark::State& state) {
    bench_support::TempData();
    engine::Log::SetLevel(engine::LogLevel::Warning);
    double with = 0, without = 0, frames = 0, bytes = 0, played = 0;
    for (auto _ : state) {
        game::ReplayRecorder::enabled = false;
        auto t0 = Clock::now();
        deadline::app::PlayStage({.stage = kLongest, .seed = 7});
        without += Seconds(t0);
        game::ReplayRecorder::enabled = true;
        t0 = Clock::now();
        deadline::app::PlayStage({.stage = kLongest, .seed = 7});
        with += Seconds(t0);
        const auto file = engine::FileUtil::ReadFile(game::ReplayRecorder::lastFile);
        const game::ReplayRead read = game::ReadReplay(file ? *file : std::string());
        if (!read.replay) {
            state.SkipWithError("no replay written");
            return;
        }
        frames += static_cast<double>(read.replay->frames.size());
        bytes += static_cast<double>(file->size());
        played += read.replay->Duration();
    }
    state.counters["us_per_frame"] = frames > 0 ? (with - without) / frames * 1e6 : 0;
    state.counters["bytes_per_second"] = played > 0 ? bytes / played : 0;
}
BENCHMARK(BM_RecordingCostPerFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyLongestStage(benchmark::State& state) {
    bench_support::TempData();
    engine::Log::SetLevel(engine::LogLevel::Warning);
    game::ReplayRecorder::enabled = true;
    deadline::app::PlayStage({.stage = kLongest, .seed = 7});
    const auto file = engine::FileUtil::ReadFile(game::ReplayRecorder::lastFile);
    game::ReplayRead read = game::ReadReplay(file ? *file : std::string());
    if (!read.replay) {
        state.SkipWithError("no replay written");
        return;
    }
    double wall = 0, played = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const deadline::app::ReplayCheck c = deadline::app::VerifyReplay(*read.replay);
        wall += Seconds(t0);
        played += c.seconds;
        if (c.status != deadline::app::ReplayCheck::Status::Match) state.SkipWithError(c.message.c_str());
    }
    state.counters["times_real_time"] = wall > 0 ? played / wall : 0;
}
BENCHMARK(BM_VerifyLongestStage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
