// Cost of the tween pass: many running tweens advanced in one frame.

#include "engine/anim/TweenManager.h"
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

void BM_Tweens(benchmark::State& state) {
    Log::SetConsole(false);
    Runtime rt;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Transform* t = GameObject::Create("t")->transform();
        // the usual mix: moves, scales and rotations, endless so none ends mid-run
        switch (i % 3) {
        case 0: Tween::LocalMoveY(t, 3, 1)->SetLoops(-1, LoopType::Yoyo); break;
        case 1: Tween::Scale(t, 2.0f, 0.5f)->SetEase(Ease::OutBack)->SetLoops(-1); break;
        default: Tween::LocalRotate(t, {0, 90, 0}, 2)->SetEase(Ease::InOutSine)->SetLoops(-1, LoopType::Yoyo); break;
        }
    }
    TweenManager& m = rt.System<TweenManager>();
    for (auto _ : state) m.Update(UpdateType::Normal, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Tweens)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
