// deadline vehicles check: the vehicle sheets of assets/vehicles, as a modder edits them.

#include "app/Commands.h"
#include "content/Content.h"
#include "content/vehicles/VehicleSheet.h"
#include "engine/core/Engine.h"

#include <fmt/format.h>

namespace deadline::app {
namespace {

// Registers a `vehicles` command whose `check` sub-command runs the sheet checker and turns its
// result into an exit status. The callback runs while the command line is being parsed: it applies
// the global options first, then stores Check's 0 or 1 in ExitStatus(), which main returns once
// parsing is over.
constexpr const char* kCheckHelp =
    "Check the sheet of every vehicle the game builds and every other sheet in the assets' vehicles folder: "
    "readable JSON, a title, costs of 0 or more, each of the six attributes once with levels in 0..10, "
    "paints, gun levels that rise, and a skill of a known kind (golf, rocket, tank or turbo) with its "
    "variants. Each failure is printed with its file and field; the exit status is 1 when any check fails.";

int Check() {
    // the roster's templates are registered with a live runtime
    engine::Runtime runtime;
    content::RegisterAll();
    int checked = 0;
    const auto faults = content::VehicleSheet::CheckAll(&checked);
    for (const auto& [file, reason] : faults) fmt::print("{}: {}\n", file, reason);
    fmt::print("{} vehicle sheets: {} failures\n", checked, faults.size());
    return faults.empty() ? 0 : 1;
}

Command vehicles{"vehicles", "Vehicle sheet tools: checks", [](CLI::App& sub) {
    // Exactly one sub-command is required, so a bare `vehicles` is a parse error and never reaches
    // a callback.
    sub.require_subcommand(1);
    sub.fallthrough();
    CLI::App* check = sub.add_subcommand("check", kCheckHelp);
    check->fallthrough();
    check->callback([] {
        ApplyGlobalOptions();
        ExitStatus() = Check();
    });
}};

} // namespace
} // namespace deadline::app
