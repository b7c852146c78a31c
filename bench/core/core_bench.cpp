// Per-call cost of the frame loop's dispatch: Update/FixedUpdate of many behaviours,
// and many scheduled calls falling due in one frame.

#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

class Busy : public Behaviour {
public:
    int n = 0;
    void Update() override { ++n; }
    void FixedUpdate() override { ++n; }
    void Due() { ++n; }
    DEADLINE_METHODS(Busy, Behaviour, DEADLINE_METHOD(Busy, Due))
};

void BM_UpdateDispatch(benchmark::State& state) {
    Log::SetConsole(false);
    Runtime rt;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) GameObject::Create("b")->AddComponent<Busy>();
    rt.Frame(0.02f); // Start everything
    for (auto _ : state) rt.Frame(0.02f); // one Update and exactly one FixedUpdate each
    // items_per_second inverted gives the cost of one call
    state.SetItemsProcessed(state.iterations() * count * 2);
}

void BM_InvokeDue(benchmark::State& state) {
    Log::SetConsole(false);
    Runtime rt;
    const int count = static_cast<int>(state.range(0));
    std::vector<Busy*> all;
    for (int i = 0; i < count; ++i) all.push_back(GameObject::Create("b")->AddComponent<Busy>());
    rt.Frame(0.01f);
    for (auto _ : state) {
        state.PauseTiming();
        for (Busy* b : all) b->Invoke("Due", 0);
        state.ResumeTiming();
        rt.Frame(0.0f); // every call is due in this frame
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InvokeDue)->Arg(10000)->Unit(benchmark::kMicrosecond);
