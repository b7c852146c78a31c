// deadline replay FILE: the recorded run played in the window (where there is no display,
// what it holds is printed instead, as --info always does); with --verify, the run played
// again headless and compared, exit status 0 when it ends the same way, 1 with the first
// difference, 2 when the file cannot be read or belongs to another version or stage data.

#include "app/Commands.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayVerify.h"

#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/platform/Window.h"
#include "game/run/StageIssue.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

namespace deadline::app {

namespace {

// What the command line asks for; the defaults stand for an option not given. A pauseAt below zero
// means no pause, since the player tests for zero or more before it pauses.
struct ReplayOptions {
    std::string file;
    bool verify = false;
    bool json = false;
    bool info = false;
    std::string camera = "chase";
    float speed = 1;
    double pauseAt = -1;
    bool noHud = false;
};

// Serves the recorded outcome and the replayed one, so both print under the same keys. The vehicle
// hash goes out as text of 16 hexadecimal digits, 255 as 00000000000000ff, because many JSON
// readers hold numbers as doubles and would round a large one.
nlohmann::json OutcomeJson(const game::ReplayOutcome& o) {
    return {{"finished", o.finished},   {"gameOver", o.gameOver},         {"reason", o.reason},
            {"distance", o.distance},   {"time", o.time},                 {"kills", o.kills},
            {"loot", o.lootG},          {"reward", o.totalRewardG},       {"bonus", o.totalBonusG},
            {"vehicleState", fmt::format("{:016x}", o.vehicleHash)}};
}

// Reports a refusal and hands back status 2, so that callers can return its result directly. With
// --json the message goes to stdout as an object, which keeps the output parseable; otherwise it
// goes to stderr.
int Fail(const ReplayOptions& o, const std::string& why) {
    if (o.json) fmt::print("{}\n", nlohmann::json{{"file", o.file}, {"status", "refused"}, {"message", why}}.dump(2));
    else fmt::print(stderr, "deadline replay: {}: {}\n", game::Printable(o.file), why);
    return 2;
}

// mkdtemp replaces the six X characters in the string's own buffer and creates the folder, so
// pattern holds the real path afterwards. An empty result means failure, and the caller must test
// for it before using the path.
std::string ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "deadline-verify-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// There are three ways through: play in a window, print the contents, or verify. The window is
// tried when none of --verify, --info and --json is given, and one that cannot open falls through
// to the printed contents. With both --verify and --info, --verify wins.
int Replay(const ReplayOptions& o) {
    ApplyGlobalOptions();
    std::error_code ec;
    // The size is tested before the read, so an oversized file is not loaded into memory. This
    // overload reports a missing file through ec instead of throwing.
    const auto size = std::filesystem::file_size(o.file, ec);
    if (ec) return Fail(o, "cannot read the file");
    if (size > game::kReplayMaxFileBytes) return Fail(o, "the file is too large to be a replay");
    const auto bytes = engine::FileUtil::ReadFile(o.file);
    if (!bytes) return Fail(o, "cannot read the file");
    const game::ReplayRead read = game::ReadReplay(*bytes);
    if (!read.replay) return Fail(o, read.error);
    const game::Replay& rep = *read.replay;

    if (!o.verify && !o.info && !o.json) {
        std::string error;
        engine::WindowDef def;
        // Null when the recording has no such setting; the window then keeps the default size of
        // WindowDef.
        const auto* w = [&]() -> const game::ReplaySetting* {
            for (const auto& s : rep.settings)
                if (s.key == "screen.width") return &s;
            return nullptr;
        }();
        const auto* h = [&]() -> const game::ReplaySetting* {
            for (const auto& s : rep.settings)
                if (s.key == "screen.height") return &s;
            return nullptr;
        }();
        // the run's pointer events are in the pixels of its window: the same size shows them true
        if (w && h && w->intValue >= 320 && h->intValue >= 240 && w->intValue <= 7680 && h->intValue <= 4320) {
            def.width = w->intValue;
            def.height = h->intValue;
        }
        def.resizable = false;
        def.title = "Deadline - replay";
        const std::string& shot = Options().screenshot;
        // A screenshot run needs neither a visible window nor the wait for the display, so both
        // are switched off. Setting DEADLINE_SHOW_WINDOW, to whatever value, shows the window all
        // the same.
        def.hidden = !shot.empty() && std::getenv("DEADLINE_SHOW_WINDOW") == nullptr;
        def.vsync = shot.empty();
        std::unique_ptr<engine::Window> window = engine::Window::Open(def, error);
        if (window) {
            ReplayViewOptions view;
            view.screenshot = shot;
            // PlayOnce writes the picture at the last of a fixed number of frames and takes zero
            // as no limit, so a screenshot needs a count of at least one.
            view.frames = shot.empty() ? Options().frames : std::max(1, Options().frames);
            view.speed = o.speed;
            view.freeCamera = o.camera == "free";
            view.pauseAt = o.pauseAt;
            view.hideHud = o.noHud;
            const int status = PlayReplay(*window, rep, view, error);
            if (status != 0) return Fail(o, error);
            return 0;
        }
        // Printed contents cannot stand in for a picture that was asked for, so this case fails
        // instead of falling through.
        if (!shot.empty()) return Fail(o, "cannot open a window (" + error + ") for --screenshot");
        fmt::print(stderr, "deadline replay: no window to play it in ({}); this is what it holds:\n", error);
    }

    if (!o.verify) {
        const nlohmann::json info{{"file", o.file},        {"version", rep.gameVersion}, {"stage", rep.stage},
                                  {"flag", rep.flag},      {"vehicle", rep.vehicle},     {"paint", rep.paint},
                                  {"frames", rep.frames.size()}, {"seconds", rep.Duration()},
                                  {"outcome", OutcomeJson(rep.outcome)}};
        if (o.json) fmt::print("{}\n", info.dump(2));
        else
            fmt::print("{}: stage {} with the {}, version {}, {} frames ({:.1f} s): {}, {:.1f} m in {:.1f} s, "
                       "{} kills, {} G loot, {} G reward\n",
                       game::Printable(o.file), game::Printable(rep.stage), game::Printable(rep.vehicle),
                       game::Printable(rep.gameVersion), rep.frames.size(), rep.Duration(),
                       rep.outcome.finished ? "finished" : rep.outcome.gameOver ? "game over (" + rep.outcome.reason + ")" : "not ended",
                       rep.outcome.distance, rep.outcome.time, rep.outcome.kills, rep.outcome.lootG,
                       rep.outcome.totalRewardG);
        return 0;
    }

    // the run saves the player record as any run does: never into the player's own folder
    const std::string scratch = ScratchFolder();
    if (scratch.empty()) return Fail(o, "cannot make a scratch data folder");
    engine::Application::SetPersistentDataPath(scratch);
    const auto wall0 = std::chrono::steady_clock::now();
    const ReplayCheck check = VerifyReplay(rep);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // With ec passed in, a failed clean-up does not throw, and the result of the check still gets
    // reported.
    std::filesystem::remove_all(scratch, ec);

    // A refusal is kept apart from a difference: it gives status 2, while a run that ended another
    // way gives 1 below.
    if (check.status == ReplayCheck::Status::Refused) return Fail(o, check.message);
    const bool match = check.status == ReplayCheck::Status::Match;
    if (o.json) {
        nlohmann::json out{{"file", o.file},
                           {"status", match ? "match" : "differs"},
                           {"frames", check.frames},
                           {"seconds", check.seconds},
                           {"wallSeconds", wall},
                           {"outcome", OutcomeJson(check.outcome)}};
        if (!match)
            out["difference"] = {{"frame", check.frame}, {"field", check.field}, {"recorded", check.recorded},
                                 {"replayed", check.replayed}, {"message", check.message}};
        fmt::print("{}\n", out.dump(2));
    } else if (match) {
        fmt::print("{}: the run ends the same way ({} frames, {:.1f} s of play replayed in {:.2f} s)\n",
                   game::Printable(o.file), check.frames, check.seconds, wall);
    } else {
        fmt::print("{}: {}\n", game::Printable(o.file), check.message);
    }
    return match ? 0 : 1;
}

Command replay{"replay",
               "Watch a recorded run in the window (keys: Space pause, -/+ speed, N step, C camera, WASD R F and "
               "arrows or a drag move the free camera, Home again, H hide, Esc leave; the strip's buttons by "
               "mouse or touch; a controller's Start, shoulders, Y, X, B), print what it holds (--info), or "
               "verify it by playing it again headless (--verify)",
               [](CLI::App& sub) {
    // Static because the parser fills these fields and the callback reads them after this lambda
    // has returned; a plain local would be gone by then.
    static ReplayOptions o;
    sub.add_option("FILE", o.file, "Replay file (the data folder's replays/)")->required();
    sub.add_flag("--verify", o.verify, "Play the run again headless and compare how it ends");
    sub.add_flag("--info", o.info, "Print what the replay holds instead of playing it (also without a display)");
    sub.add_flag("--json", o.json, "Print the result as JSON (with --info or --verify)");
    sub.add_option("--camera", o.camera, "Camera to start with: chase (the game's own) or free")
        ->check(CLI::IsMember({"chase", "free"}));
    // Values between the listed steps pass this check too; SpeedIndex later picks the nearest
    // step, so 3 plays at 2x.
    sub.add_option("--speed", o.speed, "Speed to start at: 0.25, 0.5, 1, 2, 4 or 8")->check(CLI::Range(0.25f, 8.0f));
    sub.add_option("--pause-at", o.pauseAt, "Pause once this many seconds of the run have played")
        ->check(CLI::NonNegativeNumber);
    sub.add_flag("--no-hud", o.noHud, "Without the player's strip and the input panel");
    // Lets an option unknown to this command go up to the parent parser, so global options may
    // also follow the word replay.
    sub.fallthrough();
    sub.callback([] { ExitStatus() = Replay(o); });
}};

} // namespace

} // namespace deadline::app
