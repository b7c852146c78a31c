// Replays: what recording adds to a frame of a bot run, the bytes a second of play takes
// on disk, and how much faster than real time the longest stage verifies.

#include "app/ReplayVerify.h"
#include "app/Sim.h"
#include "bench/support/TempData.h"

#include "app/Bot.h"
#include "content/Content.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"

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

// A bot run of the longest stage with the recorder's own frame-start work timed from hooks
// just before and after it (the frame's events kept, the checkpoints, and at the end the
// writing: encoding, compression, the atomic files, the best-of-stage check): what
// recording adds to a frame, measured where it is spent rather than as the difference of
// two whole runs, which the run's own noise swamps.
void BM_RecordingCostPerFrame(benchmark::State& state) {
    bench_support::TempData();
    engine::Log::SetLevel(engine::LogLevel::Warning);
    game::ReplayRecorder::enabled = true;
    double spent = 0, writing = 0, frames = 0, bytes = 0, played = 0;
    for (auto _ : state) {
        engine::Application::SetHeadless(true);
        engine::Runtime rt;
        engine::Random::InitState(7);
        content::RegisterAll();
        game::GameProfiles::EnsureLoaded();
        game::SceneLoader::flag.clear();
        game::GameController::gameProfile = game::GameProfiles::Find(kLongest);
        if (!game::GameController::gameProfile || !engine::SceneManager::LoadSceneNow("Game")) {
            state.SkipWithError("the longest stage cannot be built");
            return;
        }
        deadline::app::Bot bot;
        bot.Attach(rt);
        Clock::time_point before;
        bool written = false;
        const int open = rt.AddHook(engine::Phase::FrameStart, [&] { before = Clock::now(); }, 999);
        const int close = rt.AddHook(engine::Phase::FrameStart, [&] {
            const double t = Seconds(before);
            spent += t;
            // the frame that wrote the files
            if (!game::ReplayRecorder::lastFile.empty() && !written) {
                written = true;
                writing += t;
            }
        }, 1001);
        for (int i = 0; i < 60 * 60 * 10 && game::ReplayRecorder::lastFile.empty(); ++i) {
            engine::Input::BeginFrame();
            rt.Frame(1.0f / 60.0f);
        }
        rt.RemoveHook(open);
        rt.RemoveHook(close);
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
    state.counters["us_per_frame"] = frames > 0 ? spent / frames * 1e6 : 0;
    // of which the end's writing, spread over the run's frames
    state.counters["us_per_frame_writing"] = frames > 0 ? writing / frames * 1e6 : 0;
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
