// BM_RenderZombies: one frame of the 3D pass at 1280x720 with 60 zombies of the game's
// template in view, walking on a road under fog. Target: 8 ms under llvmpipe. Needs a
// display; run it under xvfb-run where there is none.

#include "bench/support/RenderFrame.h"
#include "content/Content.h"
#include "content/enemies/Enemies.h"

#include "game/enemies/Zombie.h"

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Render.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

using namespace engine;

namespace {

void BM_RenderZombies(benchmark::State& state) {
    Window* window = bench_support::BenchWindow(state);
    if (!window) return;
    Log::SetLevel(LogLevel::Warning);
    Runtime rt;
    GLRenderer renderer;
    content::RegisterAll();
    content::SetEnemyLayers();
    bench_support::FoggyView({.fog = {0.62f, 0.7f, 0.78f, 1}, .fogEnd = 100, .camera = {0, 3.5f, -8},
                              .cameraEuler = {10, 0, 0}, .farClip = 110});
    GameObject* road = CreatePrimitive(PrimitiveType::Cube, std::make_shared<Material>("Road", Color(0.25f, 0.25f, 0.3f)));
    road->transform()->SetPosition({0, -0.5f, 50});
    road->transform()->SetLocalScale({24, 1, 120});
    road->AddComponent<BoxCollider>();

    Random::InitState(3);
    GameObject* templ = Resources::LoadObject("Enemies/Zombie");
    for (int i = 0; i < 60; ++i)
        Instantiate(templ, Vector3{Random::Range(-9.0f, 9.0f), 0, Random::Range(4.0f, 60.0f)},
                    Quaternion::Euler(0, 180, 0));
    for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60); // walking, not in their rest pose
    bench_support::TimeFrames(state, renderer, *window);
}
BENCHMARK(BM_RenderZombies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
