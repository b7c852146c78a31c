// BM_RenderFrame: one frame of the 3D and UI passes at 1280x720 with 2,000 draw
// items, at render scale 1 and 0.5 (argument: scale in percent). Needs a display;
// run it under xvfb-run where there is none.

#include "bench/support/RenderFrame.h"

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/passes/UIPass.h"
#include "engine/ui/UI.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Times the drawing of one crowded scene at full and at half render scale. The benchmark gets a
// window, creates the runtime and the renderer, and only then lets BuildScene fill that runtime
// with fogged 3D primitives and a canvas. The render scale is global state, so it is set for the
// timed frames and put back to 1 afterwards; otherwise it would carry over into whatever runs
// next.
void BuildScene() {
    bench_support::FoggyView({.fog = {0.66f, 0.74f, 0.82f, 1}, .fogEnd = 140, .camera = {0, 6, -10},
                              .cameraEuler = {15, 0, 0}, .farClip = 150});

    // 2,000 items in view: a few meshes, twenty materials, spread over the road ahead
    std::vector<std::shared_ptr<Material>> paints;
    // The factors keep each channel within 0..1: the last paint, i = 19, has red 0.965 and green
    // 0.23.
    for (int i = 0; i < 20; ++i)
        paints.push_back(std::make_shared<Material>("Paint", Color{0.3f + 0.035f * i, 0.8f - 0.03f * i, 0.5f, 1}));
    const PrimitiveType types[] = {PrimitiveType::Cube, PrimitiveType::Cylinder, PrimitiveType::Sphere,
                                   PrimitiveType::Cone, PrimitiveType::Wedge};
    // A fixed seed builds the same scene for both scales, so their times can be compared. Adding
    // or reordering Random calls below changes the layout.
    Random::InitState(7);
    for (int i = 0; i < 2000; ++i) {
        GameObject* g = CreatePrimitive(types[i % 5], paints[Random::Range(0, 20)]);
        float z = Random::Range(2.0f, 120.0f);
        // The half-width grows with distance as the view does: 5 m at z = 2 and 64 m at z = 120.
        float spread = 4 + z * 0.5f;
        g->transform()->SetPosition({Random::Range(-spread, spread), Random::Range(0.0f, 3.0f), z});
        g->transform()->SetEulerAngles({0, Random::Range(0.0f, 360.0f), 0});
    }

    // a HUD: bars, a ring, labels
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<ui::RectTransform>();
    ui::Canvas* canvas = root->AddComponent<ui::Canvas>();
    for (int i = 0; i < 40; ++i) {
        ui::RectTransform* rt = ui::CreateRect("Image", canvas->rectTransform());
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({120, 24});
        // Eight images to a row: i = 11 is column 3, row 1, placed at (470, 60).
        rt->SetAnchoredPosition({20.0f + (i % 8) * 150, 20.0f + (i / 8) * 40});
        ui::Image* img = rt->gameObject()->AddComponent<ui::Image>();
        img->color = {0.1f, 0.1f, 0.1f, 0.6f};
        img->type = ui::ImageType::Filled;
        img->fillMethod = i % 2 ? ui::FillMethod::Horizontal : ui::FillMethod::Radial360;
        img->SetFillAmount(0.7f);
    }
    for (int i = 0; i < 15; ++i) {
        ui::RectTransform* rt = ui::CreateRect("Text", canvas->rectTransform());
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta({400, 30});
        // Anchored to the top edge, so y is negative and the lines run downwards, the last one at
        // -468.
        rt->SetAnchoredPosition({20, -20.0f - i * 32});
        ui::Text* t = rt->gameObject()->AddComponent<ui::Text>();
        t->text = "Distance <b>1,234 m</b>  Kills 56";
        t->fontSize = 20;
    }
}

void BM_RenderFrame(benchmark::State& state) {
    Window* window = bench_support::BenchWindow(state);
    // Without a window there is no GL context for the renderer, so nothing below may run.
    if (!window) return;
    Runtime rt;
    GLRenderer renderer;
    UIPass::Install();
    BuildScene();
    // One frame runs untimed, which keeps the first-frame work of the new objects out of the
    // result.
    rt.Frame(1.0f / 60);
    float scale = static_cast<float>(state.range(0)) / 100.0f;
    ScalableBufferManager::ResizeBuffers(scale, scale);
    bench_support::TimeFrames(state, renderer, *window);
    ScalableBufferManager::ResizeBuffers(1, 1);
}
BENCHMARK(BM_RenderFrame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
