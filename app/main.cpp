// deadline: the game, windowed or headless, and its tool sub-commands.

#include "app/Commands.h"
#include "app/GameLoop.h"
#include "engine/core/Application.h"

#include <CLI/CLI.hpp>

#include <iostream>

// Builds the command line, parses it, then either returns a tool's exit status or runs the game.
// Options write straight into the shared object from Options(), and each entry of Commands() hangs
// its own sub-command on the same parser. Sub-command callbacks run inside the parse, so a tool's
// work is already done when control comes back here. What is left is to apply the options, report
// a vehicle error and choose the return value.
int main(int argc, char** argv) {
    using namespace deadline::app;
    CLI::App cli{"Deadline: drive, shoot, outrun the dead line"};
    cli.set_version_flag("--version", engine::Application::version());
    auto& o = Options();
    cli.add_flag("--headless", o.headless, "Run without a window (fixed 1/60 s frames, no sleeping)");
    cli.add_option("--scene", o.scene, "Scene to start in");
    cli.add_flag("--bot", o.bot, "Let the bot drive (in the window, e.g. with --screenshot)");
    cli.add_option("--frames", o.frames, "Number of frames to run, then exit (0: until quit)")->check(CLI::NonNegativeNumber);
    // The callback records that a seed was given at all, which the number alone cannot tell when
    // it equals the default.
    cli.add_option("--seed", o.seed, "Seed of the random generator (a seed reproduces a headless run)")
        ->each([&](const std::string&) { o.seedSet = true; });
    cli.add_option("--data-dir", o.dataDir, "Data folder (default $DEADLINE_DATA_DIR, $XDG_DATA_HOME/deadline)");
    cli.add_option("--assets", o.assetsDir, "Folder of the game's data files (stage profiles, texts)");
    cli.add_option("--stage", o.stage, "Start straight in this stage (the game scene plays 1.1 unless told)");
    cli.add_option("--vehicle", o.vehicle,
                   "Drive this vehicle of the roster (owned or not) on a scratch copy of the record; the saved "
                   "record is left as it is");
    cli.add_option("--level", o.level, "With --vehicle: every attribute at this level (clamped to the vehicle's)")
        ->check(CLI::Range(0, 10));
    cli.add_option("--screenshot", o.screenshot, "Write the last rendered frame to this PNG and exit");
    cli.add_option("--frame-stats", o.frameStats, "Write every frame's work and swap times (ms) to this CSV file");
    cli.add_option("--press", o.press,
                   "Click the UI object at this path (e.g. Canvas/Modes/Main/Buttons/Setting), one a second, "
                   "in the order given (\"type:TEXT\" types TEXT); for a look at a menu");
    // At most one sub-command; with none, the game itself runs.
    cli.require_subcommand(0, 1);
    // global options may also follow a sub-command (`deadline record show --data-dir D`);
    // what a sub-command does not know falls through to its parents (inherited)
    cli.fallthrough();

    for (Command* c : Commands()) {
        CLI::App* sub = cli.add_subcommand(c->name, c->description);
        c->setup(*sub);
    }

    try {
        // --help and --version also leave the parse as exceptions; exit() prints their text and
        // returns 0, while a real error gives its message and a non-zero code.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    ApplyGlobalOptions();
    // Tested before the sub-command branch, so a vehicle error gives status 2 even if a tool has
    // set its own status.
    if (!o.vehicleError.empty()) {
        std::cerr << "deadline: " << o.vehicleError << "\n";
        return 2;
    }
    if (!cli.get_subcommands().empty()) return ExitStatus();
    return RunGame();
}
