// deadline stages estimate | check: tools for the stage designers.

#include "app/Commands.h"
#include "content/Content.h"
#include "content/vehicles/VehicleSheet.h"
#include "engine/core/Engine.h"
#include "game/run/GameProfiles.h"
#include "game/run/StageCheck.h"

#include <fmt/format.h>

#include <cstdio>

namespace deadline::app {
namespace {

using game::GameProfiles;

// Shown as the description of "check". The rules it lists are carried out by StageCheck and by the
// vehicle sheet check, so a change to either needs a matching change in this text.
constexpr const char* kCheckHelp =
    "Check every stage file and the index against the designer rules: length and pack distances above 0, "
    "a start piece whose road can always go on, the boss deployed before the finish, chances and the bonus "
    "requirement within 0..1, stage names that exist, the campaign chain in index order, at least one "
    "campaign stage and one challenge lap, pack templates that carry the tag \"Supplement\", a trigger "
    "and a Supplement of their kind, numbers within their ranges, template paths that stay inside the game's "
    "folders, and every vehicle's sheet readable. Each failure is printed with its file and field; the exit status "
    "is 1 when any check fails.\n"
    "Templates are checked against this build: a path under a folder in which the build registers no "
    "template yet (say \"Enemies/\" before the zombies exist) is skipped with a note, while a path under a "
    "folder that has templates must name one of them. --full-build fails every template that is not "
    "registered and a road whose seed lists cannot be walked.";

// Goes to stderr, which keeps the estimate lines on stdout free of other text for whoever pipes
// them on.
void PrintLoadIssues() {
    for (const auto& issue : GameProfiles::LoadIssues()) fmt::print(stderr, "{}\n", issue.ToString());
}

// Prints the stages that were loaded even when there are load issues, and then returns 1. A script
// should therefore look at the status and not only at the lines.
int Estimate() {
    GameProfiles::LoadAll(GameProfiles::DefaultFolder());
    PrintLoadIssues();
    for (const game::GameProfile* p : GameProfiles::All())
        fmt::print("{}: estimateLootPackReward={} estimateKillReward={} estimateLevelReward={} estimateBouns={} "
                   "estimateReward={} estimateVIPReward={}\n",
                   p->name, p->estimateLootPackReward, p->estimateKillReward, p->estimateLevelReward,
                   p->estimateBouns, p->estimateReward, p->estimateVIPReward);
    return GameProfiles::LoadIssues().empty() ? 0 : 1;
}

// The order matters: the runtime must live through the whole check, the content has to be
// registered before templates are looked up, and the profiles must be loaded before StageCheck
// goes over them.
int Check(bool fullBuild, bool verbose) {
    // templates are built on demand, which needs a live runtime
    engine::Runtime runtime;
    content::RegisterAll();
    GameProfiles::LoadAll(GameProfiles::DefaultFolder());
    // A local report, so that the vehicle sheet failures can be appended below and are printed,
    // counted and judged together with those of the stages.
    auto report = game::StageCheck::All(game::StageCheckOptions{.fullBuild = fullBuild});
    // a run on a vehicle whose sheet is broken would play without its tuning
    for (auto& [file, reason] : content::VehicleSheet::CheckAll()) report.failures.push_back({file, "", reason});
    for (const auto& f : report.failures) fmt::print("{}\n", f.ToString());
    if (verbose)
        for (const auto& n : report.notes) fmt::print("note: {}\n", n.ToString());
    fmt::print("{} stages in {}: {} failures", GameProfiles::All().size(), GameProfiles::folder(),
               report.failures.size());
    // Without --verbose the notes show up only as a number here, followed by a hint on how to list
    // them; with no notes the line ends after the failure count.
    if (!report.notes.empty())
        fmt::print(", {} checks skipped for what this build does not make yet{}", report.notes.size(),
                   verbose ? "" : " (--verbose lists them)");
    fmt::print("\n");
    return report.ok() ? 0 : 1;
}

Command stages{"stages", "Stage profile tools: design estimates and checks", [](CLI::App& sub) {
    // "stages" does nothing by itself; leaving out both "estimate" and "check" is a parse error.
    sub.require_subcommand(1);
    sub.fallthrough();
    CLI::App* estimate = sub.add_subcommand(
        "estimate", "Print the six design estimates of every stage (in G), one line per stage");
    estimate->fallthrough();
    // Global options are applied inside the callback, when parsing is done, and before the stage
    // files are loaded.
    estimate->callback([] {
        ApplyGlobalOptions();
        ExitStatus() = Estimate();
    });

    // Static for the parser's sake: it holds references to both flags and writes them after this
    // function has returned.
    static bool fullBuild = false, verbose = false;
    CLI::App* check = sub.add_subcommand("check", kCheckHelp);
    check->fallthrough();
    check->add_flag("--full-build", fullBuild, "Fail every referenced template that this build does not register");
    check->add_flag("--verbose", verbose, "Also list the checks skipped for templates not built yet");
    check->callback([] {
        ApplyGlobalOptions();
        ExitStatus() = Check(fullBuild, verbose);
    });
}};

} // namespace
} // namespace deadline::app
