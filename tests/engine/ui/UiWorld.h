#pragma once
// Test fixture for the UI: a runtime, a 1280 x 720 screen and a root canvas laid out
// for that resolution (scale factor 1), plus helpers that drive the mouse.

#include "engine/ui/UI.h"
#include "tests/support/World.h"

#include <string>

namespace ui_test {

using namespace engine;
using namespace engine::ui;

class UiWorld : public testing_support::World {
protected:
    Canvas* canvas = nullptr;

    UiWorld() {
        Input::SetScreenSize({1280, 720});
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {1280, 720};
    }

    RectTransform* root() { return canvas->rectTransform(); }

    /// a rectangle with point anchors at `anchor`, the pivot there too
    RectTransform* Rect(const std::string& name, RectTransform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        RectTransform* rt = CreateRect(name, parent);
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot(anchor);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    template <class G = Image>
    G* Widget(const std::string& name, RectTransform* parent, engine::ui::Rect screen) {
        RectTransform* rt = Rect(name, parent, {0, 0}, screen.min(), screen.size());
        return rt->gameObject()->AddComponent<G>();
    }

    /// one frame with the mouse at `p`, button held or not
    void Mouse(Vector2 p, bool down) {
        Input::BeginFrame();
        Input::SetMousePosition(p);
        Input::SetMouseButton(0, down);
        Tick();
    }
    /// a key pressed in one frame and released in the next
    void PressKey(Key k) {
        Input::BeginFrame();
        Input::SetKey(k, true);
        Tick();
        Input::BeginFrame();
        Input::SetKey(k, false);
        Tick();
    }
    void Click(Vector2 p) {
        Mouse(p, true);
        Mouse(p, false);
    }
    /// presses at `from`, moves in `steps` equal frames to `to`, releases there
    void DragMouse(Vector2 from, Vector2 to, int steps) {
        Mouse(from, true);
        for (int i = 1; i <= steps; ++i) Mouse(from + (to - from) * (static_cast<float>(i) / steps), true);
        Mouse(to, false);
    }
};

inline void ExpectRect(const engine::ui::Rect& actual, const engine::ui::Rect& expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.width, expected.width, tol);
    EXPECT_NEAR(actual.height, expected.height, tol);
}

} // namespace ui_test
