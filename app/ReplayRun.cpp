/*
 * Rebuilds the state a recorded run began in, then advances the live runtime one recorded frame at
 * a time. Begin checks the replay against this game, overwrites the global player record,
 * settings, input, clock and generators, loads the scene and adds a frame-start hook. Step then
 * runs a frame, during which that hook feeds in the events of the frame at next_. Begin must have
 * returned an empty text before Step is called, since without the hook no recorded input arrives.
 */
#include "app/ReplayRun.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/run/ReplayRecorder.h"

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"

#include <fmt/format.h>

#include <algorithm>

namespace deadline::app {

using namespace engine;
using game::ReplayRecorder;

namespace {

// The first entry with this key wins; the pointer leads into the replay and is null when the key
// is absent.
const game::ReplaySetting* Setting(const game::Replay& r, const std::string& key) {
    for (const auto& s : r.settings)
        if (s.key == key) return &s;
    return nullptr;
}

/// the stored settings that change play, as recorded; a key the game does not read for
/// play is never written, whatever the file says
void ApplySettings(const game::Replay& r) {
    for (const game::ReplaySetting& s : r.settings) {
        // Key and type must both match, so a known key recorded with another type is skipped as
        // well.
        const auto known = std::find_if(ReplayRecorder::playSettings.begin(), ReplayRecorder::playSettings.end(),
                                        [&](const auto& k) { return k.first == s.key && k.second == s.type; });
        if (known == ReplayRecorder::playSettings.end()) continue;
        switch (s.type) {
            case game::ReplaySetting::Type::Int: PlayerPrefs::SetInt(s.key, s.intValue); break;
            case game::ReplaySetting::Type::Float: PlayerPrefs::SetFloat(s.key, s.floatValue); break;
            case game::ReplaySetting::Type::String: PlayerPrefs::SetString(s.key, s.stringValue); break;
        }
    }
}

/// the recorded window's size, within what a screen can be
Vector2 ScreenOf(const game::Replay& r) {
    const auto* w = Setting(r, "screen.width");
    const auto* h = Setting(r, "screen.height");
    if (!w || !h) return Input::screenSize();
    // A recorded width of 0 becomes 1 and 40000 becomes 16384; if either side is missing, the
    // current input screen size stays.
    return {static_cast<float>(std::clamp(w->intValue, 1, 16384)), static_cast<float>(std::clamp(h->intValue, 1, 16384))};
}

} // namespace

ReplayRun::~ReplayRun() {
    // The hook captures this, so it has to go before the object does; the runtime may already be
    // gone by then.
    if (hook_ >= 0 && Runtime::Exists()) Runtime::Get().RemoveHook(hook_);
}

std::string ReplayRun::Begin() {
    const game::Replay& rep = replay_;
    if (rep.gameVersion != Application::version())
        return fmt::format("recorded with version {} of the game; this is version {}", game::Printable(rep.gameVersion),
                           Application::version());
    game::GameProfiles::EnsureLoaded();
    const game::GameProfile* profile = game::GameProfiles::Find(rep.stage);
    if (!profile) return fmt::format("recorded on stage \"{}\", which this game does not have", game::Printable(rep.stage));
    if (ReplayRecorder::StageHash(rep.stage, rep.vehicle) != rep.stageHash)
        return fmt::format("recorded with other data for stage \"{}\" than this game has", game::Printable(rep.stage));

    // A refusal above returns before the player record is replaced; a failure from here on leaves
    // it changed. Starting from defaults keeps values of the previous record out of anything
    // ReadRecord does not set.
    game::PlayerData& player = game::Data::Player();
    player = game::PlayerData();
    try {
        game::ReadRecord(rep.record, player);
    } catch (const game::RecordFormatError& e) {
        return std::string("the replay's player record is damaged: ") + e.what();
    }
    ApplySettings(rep);
    const game::ReplaySetting* pad = Setting(rep, "input.gamepad");
    gamepad_ = pad && pad->intValue != 0;

    // the input layer as it stood when the recorded run began: the window's size, and what
    // was held then, without the edges of a press
    Input::Reset();
    Input::SetScreenSize(ScreenOf(rep));
    for (const InputEvent& e : rep.held) Input::Push(e);
    Input::BeginFrame();

    // the clock and the generator as they were when the recorded scene began to be built
    Time::timeAsDouble = rep.time;
    Time::time = static_cast<float>(rep.time);
    Time::unscaledTimeAsDouble = rep.unscaledTime;
    Time::unscaledTime = static_cast<float>(rep.unscaledTime);
    Time::fixedTimeAsDouble = rep.fixedTime;
    Time::fixedTime = static_cast<float>(rep.fixedTime);
    Time::frameCount = rep.frameCount;
    Time::timeScale = rep.timeScale;
    Runtime& rt = Runtime::Get();
    rt.SetFixedAccumulator(rep.fixedAccumulator);
    Random::SetState({rep.seed, rep.seedInc});
    Random::SetEffectsState({rep.effectsSeed, rep.effectsInc});
    game::SceneLoader::flag = rep.flag;
    game::GameController::gameProfile = profile;
    Input::SetGamepadConnected(gamepad_);
    if (!SceneManager::LoadSceneNow("Game")) return "the game scene cannot be built";

    hook_ = rt.AddHook(Phase::FrameStart, [this] {
        // next_ still names the frame being run, as Step raises it only after Frame returns.
        // Runtime frames after the last recorded one get no events.
        if (next_ >= replay_.frames.size()) return;
        Input::SetGamepadConnected(gamepad_);
        for (const game::ReplayEvent& e : replay_.frames[next_].events) {
            if (e.kind == game::ReplayEvent::Kind::Input) {
                Input::Push(e.input);
                continue;
            }
            GameObject* g = GameObject::Find(e.path);
            auto* button = g ? g->GetComponent<ui::Button>() : nullptr;
            if (!button) {
                // A missing button does not stop the frame: its remaining events still go in, and
                // later misses do not overwrite the first.
                if (missing_.empty()) {
                    missing_ = e.path;
                    missingFrame_ = next_;
                }
                continue;
            }
            button->Press();
        }
    }, 1000);
    return {};
}

bool ReplayRun::Step() {
    if (done()) return false;
    const float dt = replay_.frames[next_].dt;
    // BeginFrame has to precede the hook's pushes, which happen inside Frame. Raising next_ any
    // earlier would pair this frame's time with the next frame's events.
    Input::BeginFrame();
    Runtime::Get().Frame(dt);
    seconds_ += dt;
    ++next_;
    return true;
}

} // namespace deadline::app
