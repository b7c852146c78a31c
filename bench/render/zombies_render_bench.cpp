// BM_RenderZombies: one frame of the 3D pass at 1280x720 with 60 zombies of the game's
// template in view, walking on a road under fog. Target: 8 ms under llvmpipe. Needs a
// display; run it under xvfb-run where there is none.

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
    static std::string error;
    static std::unique_ptr<Window> window = [] {
        WindowDef def;
        def.hidden = true;
        def.vsync = false;
        return Window::Open(def, error);
    }();
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Log::SetLevel(LogLevel::Warning);
    Runtime rt;
    Input::SetScreenSize({static_cast<float>(window->width()), static_cast<float>(window->height())});
    GLRenderer renderer;
    content::RegisterAll();
    content::SetEnemyLayers();
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor({0.62f, 0.7f, 0.78f, 1});
    RenderSettings::SetFogEndDistance(100);
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 3.5f, -8});
    cam->transform()->SetEulerAngles({10, 0, 0});
    cam->AddComponent<Camera>()->farClipPlane = 110;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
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
    for (int i = 0; i < 3; ++i) renderer.Render(window->width(), window->height());
    glFinish();
    for (auto _ : state) {
        renderer.Render(window->width(), window->height());
        glFinish();
    }
    state.counters["items"] = renderer.stats().items;
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
}
BENCHMARK(BM_RenderZombies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
