#pragma once
// What the render benchmarks share: the one hidden window of the process, a view down the
// road under fog, and the timed loop of whole frames with the renderer's counters.

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Render.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace bench_support {

/// one window for every run (SDL and GLEW do not come back cleanly after a close); null,
/// and the state skipped with the reason, when none opens
inline engine::Window* BenchWindow(benchmark::State& state) {
    static std::string error;
    static std::unique_ptr<engine::Window> window = [] {
        engine::WindowDef def;
        def.hidden = true;
        def.vsync = false;
        return engine::Window::Open(def, error);
    }();
    if (!window) state.SkipWithError(("no window: " + error).c_str());
    else engine::Input::SetScreenSize({static_cast<float>(window->width()), static_cast<float>(window->height())});
    return window.get();
}

struct View {
    engine::Color fog;
    float fogEnd = 100;
    engine::Vector3 camera, cameraEuler;
    float farClip = 110;
};

/// fog, the main camera and a sun
inline void FoggyView(const View& v) {
    using namespace engine;
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(v.fog);
    RenderSettings::SetFogEndDistance(v.fogEnd);
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition(v.camera);
    cam->transform()->SetEulerAngles(v.cameraEuler);
    cam->AddComponent<Camera>()->farClipPlane = v.farClip;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
}

/// a few frames to warm up, then whole frames timed; items, draw calls and triangles counted
inline void TimeFrames(benchmark::State& state, engine::GLRenderer& renderer, const engine::Window& window) {
    for (int i = 0; i < 3; ++i) renderer.Render(window.width(), window.height());
    glFinish();
    for (auto _ : state) {
        renderer.Render(window.width(), window.height());
        // llvmpipe draws when the commands are flushed: wait for the picture
        glFinish();
    }
    state.counters["items"] = renderer.stats().items;
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
}

} // namespace bench_support
