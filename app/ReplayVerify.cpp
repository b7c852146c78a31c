#include "app/ReplayVerify.h"

#include "content/Content.h"
#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/run/ReplayRecorder.h"

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"

#include <fmt/format.h>

namespace deadline::app {

using namespace engine;
using game::ReplayRecorder;

namespace {

std::string Text(float v) { return fmt::format("{}", v); }
std::string Text(int32_t v) { return std::to_string(v); }
std::string Text(bool v) { return v ? "true" : "false"; }
std::string Text(uint64_t v) { return fmt::format("{:016x}", v); }
std::string Text(const std::string& v) { return "\"" + v + "\""; }

/// the first field in which `got` differs from `want`, in the order a player would ask
template <class T>
bool Compare(ReplayCheck& c, uint32_t frame, const char* field, const T& want, const T& got) {
    if (want == got) return true;
    c.status = ReplayCheck::Status::Differs;
    c.frame = frame;
    c.field = field;
    c.recorded = Text(want);
    c.replayed = Text(got);
    c.message = fmt::format("frame {}: {} differs (recorded {}, replayed {})", frame, field, c.recorded, c.replayed);
    return false;
}

bool Same(ReplayCheck& c, const game::ReplayCheckpoint& want, const game::ReplayCheckpoint& got) {
    const uint32_t f = want.frame;
    return Compare(c, f, "kills", want.kills, got.kills) && Compare(c, f, "loot", want.lootG, got.lootG) &&
           Compare(c, f, "distance", want.distance, got.distance) && Compare(c, f, "time", want.time, got.time) &&
           Compare(c, f, "vehicle state", want.vehicleHash, got.vehicleHash);
}

bool Same(ReplayCheck& c, uint32_t f, const game::ReplayOutcome& want, const game::ReplayOutcome& got) {
    return Compare(c, f, "finished", want.finished, got.finished) &&
           Compare(c, f, "game over", want.gameOver, got.gameOver) && Compare(c, f, "reason", want.reason, got.reason) &&
           Compare(c, f, "distance", want.distance, got.distance) && Compare(c, f, "time", want.time, got.time) &&
           Compare(c, f, "kills", want.kills, got.kills) && Compare(c, f, "loot", want.lootG, got.lootG) &&
           Compare(c, f, "reward", want.totalRewardG, got.totalRewardG) &&
           Compare(c, f, "bonus", want.totalBonusG, got.totalBonusG) &&
           Compare(c, f, "vehicle state", want.vehicleHash, got.vehicleHash);
}

ReplayCheck Refuse(std::string why) {
    ReplayCheck c;
    c.status = ReplayCheck::Status::Refused;
    c.message = std::move(why);
    return c;
}

const game::ReplaySetting* Setting(const game::Replay& r, const std::string& key) {
    for (const auto& s : r.settings)
        if (s.key == key) return &s;
    return nullptr;
}

} // namespace

ReplayCheck VerifyReplay(const game::Replay& rep) {
    if (rep.gameVersion != Application::version())
        return Refuse(fmt::format("recorded with version {} of the game; this is version {}",
                                  game::Printable(rep.gameVersion), Application::version()));
    // a replay played again is no run of the player's: it records nothing
    struct Pause {
        bool was = ReplayRecorder::enabled;
        Pause() { ReplayRecorder::enabled = false; }
        ~Pause() { ReplayRecorder::enabled = was; }
    } pause;
    Application::SetHeadless(true);
    Runtime rt;
    content::RegisterAll();
    game::GameProfiles::EnsureLoaded();
    const game::GameProfile* profile = game::GameProfiles::Find(rep.stage);
    if (!profile) return Refuse(fmt::format("recorded on stage \"{}\", which this game does not have", game::Printable(rep.stage)));
    if (ReplayRecorder::StageHash(rep.stage) != rep.stageHash)
        return Refuse(fmt::format("recorded with other data for stage \"{}\" than this game has", game::Printable(rep.stage)));

    game::PlayerData& player = game::Data::Player();
    player = game::PlayerData();
    try {
        game::ReadRecord(rep.record, player);
    } catch (const game::RecordFormatError& e) {
        return Refuse(std::string("the replay's player record is damaged: ") + e.what());
    }
    if (const auto* s = Setting(rep, "FirstPlayArrow")) PlayerPrefs::SetInt("FirstPlayArrow", s->intValue);
    const game::ReplaySetting* pad = Setting(rep, "input.gamepad");
    const bool gamepad = pad && pad->intValue != 0;

    // the clock and the generator as they were when the recorded scene began to be built
    Time::timeAsDouble = rep.time;
    Time::time = static_cast<float>(rep.time);
    Time::unscaledTimeAsDouble = rep.unscaledTime;
    Time::unscaledTime = static_cast<float>(rep.unscaledTime);
    Time::fixedTimeAsDouble = rep.fixedTime;
    Time::fixedTime = static_cast<float>(rep.fixedTime);
    Time::frameCount = rep.frameCount;
    Time::timeScale = rep.timeScale;
    rt.SetFixedAccumulator(rep.fixedAccumulator);
    Random::SetState({rep.seed, rep.seedInc});
    game::SceneLoader::flag = rep.flag;
    game::GameController::gameProfile = profile;
    Input::SetGamepadConnected(gamepad);
    if (!SceneManager::LoadSceneNow("Game")) return Refuse("the game scene cannot be built");

    ReplayCheck check;
    check.status = ReplayCheck::Status::Match;
    const game::ReplayFrame* current = nullptr;
    std::string missing;
    const int hook = rt.AddHook(Phase::FrameStart, [&] {
        Input::SetGamepadConnected(gamepad);
        for (const game::ReplayEvent& e : current->events) {
            if (e.kind == game::ReplayEvent::Kind::Input) {
                Input::Push(e.input);
                continue;
            }
            GameObject* g = GameObject::Find(e.path);
            auto* button = g ? g->GetComponent<ui::Button>() : nullptr;
            if (!button) {
                if (missing.empty()) missing = e.path;
                continue;
            }
            button->Press();
        }
    }, 1000);
    size_t nextCheckpoint = 0;
    for (uint32_t i = 0; i < rep.frames.size(); ++i) {
        if (nextCheckpoint < rep.checkpoints.size() && rep.checkpoints[nextCheckpoint].frame == i) {
            if (!Same(check, rep.checkpoints[nextCheckpoint], ReplayRecorder::Checkpoint(i))) break;
            ++nextCheckpoint;
        }
        current = &rep.frames[i];
        Input::BeginFrame();
        rt.Frame(current->dt);
        check.frames = i + 1;
        check.seconds += current->dt;
        if (!missing.empty()) {
            check.status = ReplayCheck::Status::Differs;
            check.frame = i;
            check.field = "press";
            check.recorded = missing;
            check.message = fmt::format("frame {}: the replay presses \"{}\", which is not there", i, game::Printable(missing));
            break;
        }
    }
    rt.RemoveHook(hook);
    check.outcome = ReplayRecorder::Outcome();
    if (check.status == ReplayCheck::Status::Match) Same(check, static_cast<uint32_t>(rep.frames.size()), rep.outcome, check.outcome);
    return check;
}

} // namespace deadline::app
