/*
 * Draws the world into a hidden window and hands the picture back as colours that tests can
 * compare. The window and renderer are opened once and shared by the suites built on this fixture,
 * while the pixel buffer belongs to one test. A test builds its scene with the helpers, calls Draw
 * to render and read back, and then samples with At, which sees the last picture drawn.
 */
#pragma once
// A hidden window with a GL renderer for tests that read back what was drawn.
// Without a display the tests are skipped (CI runs them under Xvfb).

#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Render.h"
#include "tests/support/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class GLWorld : public World {
protected:
    static constexpr int kWidth = 320, kHeight = 180;
    static inline std::unique_ptr<engine::Window> window;
    static inline std::unique_ptr<engine::GLRenderer> renderer;
    std::vector<uint8_t> pixels;

    static void SetUpTestSuite() {
        // This runs once per suite, so later suites in the same program keep the window that is
        // already open.
        if (window) return;
        engine::WindowDef def;
        def.width = kWidth;
        def.height = kHeight;
        def.hidden = true;
        def.vsync = false;
        def.resizable = false;
        std::string error;
        window = engine::Window::Open(def, error);
        if (window) renderer = std::make_unique<engine::GLRenderer>();
    }

    void SetUp() override {
        // The skip returns from this function only. A derived SetUp has to check IsSkipped()
        // before it goes on.
        if (!window) GTEST_SKIP() << "no display for a GL window";
        ASSERT_TRUE(renderer->ok());
        engine::Input::SetScreenSize({static_cast<float>(window->width()), static_cast<float>(window->height())});
        // The render scale is global, so it is put back to full size in case an earlier test
        // changed it.
        engine::ScalableBufferManager::ResizeBuffers(1, 1);
    }

    void Draw() {
        renderer->Render(window->width(), window->height());
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->ReadPixels(pixels, w, h));
        ASSERT_EQ(w, window->width());
    }

    /// the drawn colour at pixel (x, y), y counted from the bottom like screen points
    engine::Color At(int x, int y) const {
        int w = window->width(), h = window->height();
        // Rows are stored from the top with four bytes per pixel. In a 320 x 180 window At(10, 0)
        // reads row 179, at byte (179 * 320 + 10) * 4 = 229160. The point must lie inside the
        // window, and the stored alpha is ignored.
        const uint8_t* p = &pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
    engine::Color At(engine::Vector3 screen) const {
        return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    int centreX() const { return window->width() / 2; }
    int centreY() const { return window->height() / 2; }

    engine::Camera* MakeCamera(engine::Color background, engine::Vector3 pos = {0, 0, 0}) {
        engine::GameObject* g = engine::GameObject::Create("Camera");
        g->tag = "MainCamera";
        g->transform()->SetPosition(pos);
        auto* c = g->AddComponent<engine::Camera>();
        c->backgroundColor = background;
        return c;
    }
    engine::GameObject* Box(engine::Vector3 at, std::shared_ptr<engine::Material> m, engine::Vector3 size = {1, 1, 1}) {
        engine::GameObject* g = engine::CreatePrimitive(engine::PrimitiveType::Cube, std::move(m));
        g->transform()->SetPosition(at);
        g->transform()->SetLocalScale(size);
        return g;
    }
};

/// colours equal to within a tolerance in 0..1 per channel (8-bit output)
inline ::testing::AssertionResult ColorNear(engine::Color actual, engine::Color expected, float tol = 2.5f / 255) {
    // Alpha is not compared. The default tolerance lets a channel be two 8-bit steps off, plus
    // half a step for rounding.
    if (std::abs(actual.r - expected.r) <= tol && std::abs(actual.g - expected.g) <= tol &&
        std::abs(actual.b - expected.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ")";
}

} // namespace testing_support
