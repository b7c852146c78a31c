#pragma once
// Drives the game's menus as a player does: a headless runtime with the game's content,
// a fresh data folder, and clicks and keys delivered through the input queue to buttons
// found by their object path. Nothing calls a handler directly.

#include "content/Content.h"

#include "tests/game/data/TempDataDir.h"

#include "game/data/Data.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <string>

namespace menu_test {

using namespace engine;

class MenuDriver {
public:
    testing_support::TempDataDir dir;

    MenuDriver() {
        Application::SetHeadless(true);
        runtime = std::make_unique<Runtime>();
        Input::SetScreenSize({1280, 720});
        game::SceneLoader::ResetStatics();
        game::GameController::ResetStatics();
        // as at the start of a process: the record read from the (empty) data folder
        game::Data::Player() = game::Data::Load<game::PlayerData>();
        content::RegisterAll();
        game::GameProfiles::Clear();
        game::GameProfiles::EnsureLoaded();
    }
    ~MenuDriver() {
        runtime.reset();
        game::GameProfiles::Clear();
        game::SceneLoader::ResetStatics();
    }

    void Open(const std::string& scene) {
        ASSERT_TRUE(SceneManager::LoadSceneNow(scene)) << scene;
        Tick();
    }
    std::string Scene() const {
        engine::Scene* s = SceneManager::GetActiveScene();
        return s ? s->name : "";
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            runtime->Frame(1.0f / 60.0f);
            Input::BeginFrame();
        }
    }
    void Seconds(float s) { Tick(static_cast<int>(s * 60 + 0.5f)); }
    template <class F>
    bool TickUntil(F done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }

    /// the object at `path` (from a root object's name); null when absent or hidden
    static GameObject* At(const std::string& path) { return GameObject::Find(path); }

    /// Presses and releases the mouse over the middle of the object at `path`. False (with a
    /// test failure) when there is no such object shown.
    bool Click(const std::string& path) { return Click(At(path), path); }
    bool Click(GameObject* g, const std::string& path) {
        auto* rt = g ? g->GetComponent<ui::RectTransform>() : nullptr;
        EXPECT_NE(rt, nullptr) << "nothing shown at " << path;
        if (!rt) return false;
        const Vector2 at = rt->screenRect().center();
        Mouse(at, true);
        Mouse(at, false);
        return true;
    }
    void Mouse(Vector2 at, bool down) {
        Input::BeginFrame();
        Input::SetMousePosition(at);
        Input::SetMouseButton(0, down);
        runtime->Frame(1.0f / 60.0f);
    }
    void Key(engine::Key k) {
        Input::BeginFrame();
        Input::SetKey(k, true);
        runtime->Frame(1.0f / 60.0f);
        Input::BeginFrame();
        Input::SetKey(k, false);
        runtime->Frame(1.0f / 60.0f);
    }
    void Type(const std::string& utf8) {
        Input::BeginFrame();
        Input::AddText(utf8);
        runtime->Frame(1.0f / 60.0f);
    }
    void Wheel(float steps) {
        Input::BeginFrame();
        Input::AddScroll({0, steps});
        runtime->Frame(1.0f / 60.0f);
    }

    std::unique_ptr<Runtime> runtime;
};

} // namespace menu_test
