/*
 * Plays a replay through ReplayRun in a headless runtime and reports the first mismatch. Before a
 * frame runs, a checkpoint recorded for it is compared with the live state; after it, a press that
 * found no button also counts as a difference. The outcome is compared only if nothing differed on
 * the way, so an earlier difference is never overwritten.
 */
#include "app/ReplayVerify.h"

#include "app/ReplayRun.h"

#include "content/Content.h"
#include "game/run/ReplayRecorder.h"
#include "game/run/StageIssue.h"

#include "engine/core/Engine.h"

#include <fmt/format.h>

namespace deadline::app {

using namespace engine;
using game::ReplayRecorder;

namespace {

// The shortest text that reads back to the same float, so two unequal numbers never print alike.
std::string Text(float v) { return fmt::format("{}", v); }
std::string Text(int32_t v) { return std::to_string(v); }
std::string Text(bool v) { return v ? "true" : "false"; }
std::string Text(uint64_t v) { return fmt::format("{:016x}", v); }
std::string Text(const std::string& v) { return "\"" + v + "\""; }

/// the first field in which `got` differs from `want`, in the order a player would ask
template <class T>
bool Compare(ReplayCheck& c, uint32_t frame, const char* field, const T& want, const T& got) {
    // Equality is exact, with no tolerance for floats: the smallest drift counts as a difference.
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
    // The chain stops at the first field that differs, so later ones cannot overwrite what Compare
    // stored. The hash comes last, so a readable field is named whenever one differs too.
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

} // namespace

ReplayCheck VerifyReplay(const game::Replay& rep) {
    // a replay played again is no run of the player's: it records nothing
    struct Pause {
        bool was = ReplayRecorder::enabled;
        Pause() { ReplayRecorder::enabled = false; }
        // The flag gets its earlier value back on every return path, the refused one included.
        ~Pause() { ReplayRecorder::enabled = was; }
    } pause;
    Application::SetHeadless(true);
    Runtime rt;
    content::RegisterAll();
    // Declared after the runtime, so the run is destroyed first and can still take its hook out.
    ReplayRun run(rep);
    if (std::string why = run.Begin(); !why.empty()) return Refuse(std::move(why));

    ReplayCheck check;
    check.status = ReplayCheck::Status::Match;
    size_t nextCheckpoint = 0;
    while (!run.done()) {
        const uint32_t i = run.frame();
        // One cursor walks the checkpoints, which must therefore be in ascending order. One with
        // frame 120 is compared once 120 frames have played, before the frame at index 120 runs.
        if (nextCheckpoint < rep.checkpoints.size() && rep.checkpoints[nextCheckpoint].frame == i) {
            if (!Same(check, rep.checkpoints[nextCheckpoint], ReplayRecorder::Checkpoint(i))) break;
            ++nextCheckpoint;
        }
        run.Step();
        if (!run.missingPress().empty()) {
            check.status = ReplayCheck::Status::Differs;
            check.frame = i;
            check.field = "press";
            check.recorded = run.missingPress();
            check.message =
                fmt::format("frame {}: the replay presses \"{}\", which is not there", i, game::Printable(run.missingPress()));
            break;
        }
    }
    check.frames = run.frame();
    check.seconds = run.seconds();
    check.outcome = ReplayRecorder::Outcome();
    // The result is not needed, as a difference changes the status inside check. The frame
    // reported is then the number of frames in the replay.
    if (check.status == ReplayCheck::Status::Match) Same(check, static_cast<uint32_t>(rep.frames.size()), rep.outcome, check.outcome);
    return check;
}

} // namespace deadline::app
