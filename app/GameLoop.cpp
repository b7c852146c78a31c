#include "app/GameLoop.h"

#include "app/Bot.h"
#include "app/Commands.h"
#include "app/ReplayPlayer.h"
#include "content/Content.h"
#include "content/audio/AudioContent.h"
#include "engine/audio/ClipCache.h"
#include "engine/audio/ClipWarmer.h"
#include "engine/core/Engine.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/Window.h"
#include "engine/render/FrameTiming.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/render/passes/EffectsPass.h"
#include "engine/render/passes/UIPass.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameProfiles.h"
#include "game/run/ReplayRecorder.h"
#include "engine/core/FileUtil.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <iostream>

namespace deadline::app {

using namespace engine;

namespace {

// Clicks the objects named with --press, one a second, through the input like a mouse;
// an entry "type:TEXT" types the text instead.
class PressScript {
public:
    explicit PressScript(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    /// call after the frame's input was read, before the frame runs
    void Step() {
        if (next_ >= paths_.size() && !held_) return;
        ++frame_;
        if (held_) {
            Input::SetMouseButton(0, false);
            held_ = false;
            return;
        }
        if (frame_ % 60 != 0) return;
        std::string path = paths_[next_];
        if (path.starts_with("type:")) {
            ++next_;
            Input::AddText(path.substr(5));
            return;
        }
        // "wait:PATH" waits for the object to be shown (a panel at a run's end), then clicks it
        const bool wait = path.starts_with("wait:");
        if (wait) path = path.substr(5);
        GameObject* g = GameObject::Find(path);
        auto* rt = g && g->activeInHierarchy() ? g->GetComponent<ui::RectTransform>() : nullptr;
        if (!rt) {
            if (wait) return;
            ++next_;
            Log::Warning("--press: nothing shown at {}", path);
            return;
        }
        ++next_;
        Input::SetMousePosition(rt->screenRect().center());
        Input::SetMouseButton(0, true);
        held_ = true;
    }

private:
    std::vector<std::string> paths_;
    size_t next_ = 0;
    int frame_ = 0;
    bool held_ = false;
};

// close enough to the launch: static initialisation runs just before main
const auto kLaunch = std::chrono::steady_clock::now();
double SinceLaunch() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - kLaunch).count(); }
// what the main thread has run so far, waits for a core on a busy machine left out
double MainThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
} // namespace

namespace {
// Ctrl+C or a polite kill ends the loop like the window's close button: the frame in
// hand finishes, the preferences are written, and no file is left half written.
volatile std::sig_atomic_t stopSignal = 0;
void OnStopSignal(int) { stopSignal = 1; }
void CatchStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}
} // namespace

static std::string StartScene() {
    auto& o = Options();
    if (!o.scene.empty()) return o.scene;
    // a stage named on the command line is played at once, past the menus
    return o.stage.empty() ? content::DefaultScene() : "Game";
}

int RunHeadless(int frames) {
    Application::SetHeadless(true);
    Runtime rt;
    // draws nothing: no GPU, no window, the same frames
    NullRenderer renderer;
    UIPass::Install();
    content::RegisterAll();
    if (!SceneManager::LoadSceneNow(StartScene())) return 2;
    // a headless run without a frame limit still ends: ten simulated minutes
    int limit = frames > 0 ? frames : 60 * 60 * 10;
    CatchStopSignals();
    for (int i = 0; i < limit && !Application::quitRequested() && !stopSignal; ++i) {
        Input::BeginFrame();
        rt.Frame(1.0f / 60.0f);
        renderer.Render(Screen::width(), Screen::height());
    }
    PlayerPrefs::Save();
    Log::Info("Headless run ended after {} frames ({:.1f} s of game time)", Time::frameCount, Time::unscaledTime);
    return 0;
}

namespace {

// The windowed loop. A screenshot run steps fixed 1/60 s frames so that the
// picture is the same on every machine; a play run follows the clock. It ends with
// the window, or with the path of a replay to watch when the end panel asked for one.
int PlayInWindow(Window& window, const std::string& startScene, int frames, const std::string& screenshot,
                 double windowAt, std::string& watch, int& shown) {
    Application::SetHeadless(false);
    Runtime rt;
    // a runtime starts its input afresh: the window's size is known already
    Input::SetScreenSize({static_cast<float>(window.width()), static_cast<float>(window.height())});
    GLRenderer renderer;
    UIPass::Install();
    EffectsPass::Install();
    // Rendered clips are kept between starts; a worker makes the rest while the game
    // runs (what the game plays first it makes itself, or reads from the cache).
    ClipCache::SetFolder(ClipCache::DefaultFolder());
    content::RegisterAll();
    content::PruneClipCache();
    ClipWarmer warmer(content::audio::AllClips());
    if (!SceneManager::LoadSceneNow(startScene)) return 2;
    const double sceneAt = SinceLaunch();
    Bot bot;
    if (Options().bot) bot.Attach(rt);
    PressScript press(Options().press);

    FrameStatsFile stats;
    std::string error;
    if (!Options().frameStats.empty() && !stats.Open(Options().frameStats, error)) {
        std::cerr << "deadline: cannot write " << Options().frameStats << " (" << error << ")\n";
        return 2;
    }
    bool fixedStep = !screenshot.empty();
    int limit = !screenshot.empty() ? std::max(1, frames) : frames;
    auto last = std::chrono::steady_clock::now();
    int frame = 0;
    game::ReplayWatch::requested = false;
    CatchStopSignals();
    while (!Application::quitRequested() && !stopSignal) {
        window.SetTextInput(ui::InputField::AnyFocused());
        if (!window.PumpEvents()) break;
        press.Step();
        float dt = 1.0f / 60.0f;
        if (!fixedStep) {
            auto now = std::chrono::steady_clock::now();
            dt = Time::QuantizeFrameTime(std::chrono::duration<float>(now - last).count());
            last = now;
        }
        auto work = std::chrono::steady_clock::now();
        rt.Frame(dt);
        renderer.Render(window.width(), window.height());
        FrameTiming timing;
        timing.cpuFrameTime = Milliseconds(work);
        ++frame;
        ++shown;
        bool lastFrame = limit > 0 && shown >= limit;
        if (lastFrame && !screenshot.empty()) {
            std::vector<uint8_t> pixels;
            int w = 0, h = 0;
            if (!renderer.ReadPixels(pixels, w, h) || !WritePng(screenshot, pixels, w, h)) return 1;
            Log::Info("Wrote {} ({}x{}) after {} frames", screenshot, w, h, frame);
        }
        const auto swap = std::chrono::steady_clock::now();
        window.SwapBuffers();
        timing.swapTime = Milliseconds(swap);
        FrameTimingManager::Record(timing);
        stats.Add(frame, Time::unscaledTime, timing);
        if (frame == 1)
            Log::Debug("Start-up: window {:.3f} s, scene {:.3f} s, first frame shown {:.3f} s after launch ({:.3f} s "
                       "of the main thread's CPU time)",
                       windowAt, sceneAt, SinceLaunch(), MainThreadCpuSeconds());
        if (lastFrame) break;
        // between frames, so that the file ends with the frame just shown
        if (game::ReplayWatch::requested) {
            game::ReplayWatch::requested = false;
            watch = game::ReplayRecorder::Flush();
            if (!watch.empty()) break;
            Log::Warning("No replay of this run to watch");
        }
    }
    PlayerPrefs::Save();
    if (!stats.Close()) {
        std::cerr << "deadline: could not finish " << Options().frameStats << "\n";
        return 1;
    }
    return 0;
}

int RunWindowed(int frames, const std::string& screenshot) {
    WindowDef def;
    def.hidden = !screenshot.empty() && std::getenv("DEADLINE_SHOW_WINDOW") == nullptr;
    def.vsync = screenshot.empty();
    std::string error;
    std::unique_ptr<Window> window = Window::Open(def, error);
    if (!window) {
        std::cerr << "deadline: cannot open a window (" << error << ").\n"
                  << "Run it without one with: deadline --headless\n";
        return 2;
    }
    Log::Info("Window {}x{}, OpenGL {}", window->width(), window->height(), window->glVersion());
    const double windowAt = SinceLaunch();
    std::string scene = StartScene();
    // window frames shown so far, for --frames and --screenshot across a replay watched
    int shown = 0;
    const int limit = !screenshot.empty() ? std::max(1, frames) : frames;
    for (;;) {
        std::string watch;
        const int status = PlayInWindow(*window, scene, frames, screenshot, windowAt, watch, shown);
        if (status != 0 || watch.empty()) return status;
        if (const auto bytes = FileUtil::ReadFile(watch)) {
            const game::ReplayRead read = game::ReadReplay(*bytes);
            std::string why = read.error;
            ReplayViewOptions view;
            view.screenshot = screenshot;
            view.frames = limit > 0 ? std::max(1, limit - shown) : 0;
            if (read.replay && PlayReplay(*window, *read.replay, view, why) == 0) why.clear();
            if (!why.empty()) Log::Warning("Cannot play {}: {}", watch, why);
            if (limit > 0) return why.empty() ? 0 : 1;
        }
        if (Application::quitRequested() || stopSignal) return 0;
        // back to the menu, as the end panel's exit goes
        game::SceneLoader::flag = "Campaign";
        scene = "World";
    }
}

} // namespace

namespace {

/// false, with the stages listed on stderr, when --stage names none of them
bool StageExists(const std::string& stage) {
    if (stage.empty()) return true;
    game::GameProfiles::EnsureLoaded();
    if (game::GameProfiles::Find(stage)) return true;
    std::string names;
    for (const game::GameProfile* p : game::GameProfiles::All()) names += (names.empty() ? "" : ", ") + p->name;
    std::cerr << "deadline: no stage named \"" << game::Printable(stage) << "\"; the stages are: "
              << (names.empty() ? "(none loaded)" : names) << "\n";
    return false;
}

} // namespace

int RunGame() {
    auto& o = Options();
    // a mistyped stage is told at once, before a window opens on a run that cannot start
    if (!StageExists(o.stage)) return 2;
    if (o.headless) {
        if (!o.screenshot.empty()) {
            std::cerr << "deadline: --screenshot needs a window; leave out --headless\n";
            return 2;
        }
        if (!o.frameStats.empty()) {
            std::cerr << "deadline: --frame-stats times a window's frames; leave out --headless\n";
            return 2;
        }
        return RunHeadless(o.frames);
    }
    return RunWindowed(o.frames, o.screenshot);
}

} // namespace deadline::app
