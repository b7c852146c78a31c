#include "app/GameLoop.h"

#include "app/Commands.h"
#include "content/Content.h"
#include "engine/core/Engine.h"

namespace deadline::app {

using namespace engine;

static std::string StartScene() {
    auto& o = Options();
    return o.scene.empty() ? content::DefaultScene() : o.scene;
}

int RunHeadless(int frames) {
    Application::SetHeadless(true);
    Runtime rt;
    content::RegisterAll();
    if (!SceneManager::LoadSceneNow(StartScene())) return 2;
    // a headless run without a frame limit still ends: ten simulated minutes
    int limit = frames > 0 ? frames : 60 * 60 * 10;
    for (int i = 0; i < limit && !Application::quitRequested(); ++i) rt.Frame(1.0f / 60.0f);
    PlayerPrefs::Save();
    Log::Info("Headless run ended after {} frames ({:.1f} s of game time)", Time::frameCount, Time::unscaledTime);
    return 0;
}

int RunGame() {
    auto& o = Options();
    // the window comes with the platform layer; until then every run is headless
    return RunHeadless(o.frames);
}

} // namespace deadline::app
