// The audio engine's frame cost with many sounds competing for the voices, and the
// time to render stock recipes (content renders them while the game loads).

#include "engine/audio/Audio.h"
#include "engine/audio/synth/Recipes.h"
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

using namespace engine;

static void BM_AudioFrame(benchmark::State& state) {
    Log::SetConsole(false);
    AudioSettings::backend = AudioSettings::Backend::Null;
    AudioSettings::voices = 32;
    {
        Runtime rt;
        auto* camera = GameObject::Create("Camera");
        camera->AddComponent<AudioListener>();
        auto clip = AudioClip::Create("c", 1, 8000, std::vector<float>(8000 * 4, 0.1f));
        const int n = static_cast<int>(state.range(0));
        for (int i = 0; i < n; ++i) {
            auto* g = GameObject::Create("S");
            g->transform()->SetPosition({static_cast<float>(i % 40) - 20, 0, static_cast<float>(i / 40) * 3});
            auto* s = g->AddComponent<AudioSource>();
            s->clip = clip;
            s->loop = true;
            s->spatialBlend = 1;
            s->maxDistance = 150;
            s->Play();
        }
        float z = 0;
        for (auto _ : state) {
            // the listener drives along the road, so the nearest sounds keep changing
            camera->transform()->SetPosition({0, 0, z});
            z = z > 150 ? 0 : z + 0.5f;
            rt.Frame(1.0f / 60.0f);
        }
        state.counters["realVoices"] = AudioEngine::Get().realVoiceCount();
    }
    AudioSettings::backend = AudioSettings::Backend::Auto;
}
BENCHMARK(BM_AudioFrame)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

static void BM_SynthRender(benchmark::State& state) {
    using namespace engine::synth;
    Recipe r = state.range(0) == 0 ? Gunshot() : state.range(0) == 1 ? Explosion() : DriveMusicLoop();
    state.SetLabel(r.name);
    for (auto _ : state) benchmark::DoNotOptimize(RenderSamples(r));
}
BENCHMARK(BM_SynthRender)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
