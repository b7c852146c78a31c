#pragma once
// Sub-commands of the `deadline` executable register themselves here, each from its
// own source file of app/, so that adding one touches no other file:
//
//   static deadline::app::Command stages{"stages", "Stage profile tools", [](CLI::App& sub) {
//       ... add options and a callback to `sub` ...
//   }};

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace deadline::app {

/// Options shared by every mode, filled before any sub-command runs.
struct GlobalOptions {
    bool headless = false;
    /// let the bot drive the window's run (a demo, or a look at a whole stage)
    bool bot = false;
    std::string scene;
    int frames = 0;
    uint64_t seed = 0;
    bool seedSet = false;
    std::string dataDir;
    std::string assetsDir;
    std::string screenshot;
    /// CSV of every frame's work and swap times
    std::string frameStats;
    /// the stage a plain start plays
    std::string stage;
    /// a vehicle to drive, at every attribute at `level`, on a scratch copy of the record
    std::string vehicle;
    int level = 0;
    /// why the scratch record could not be made
    std::string vehicleError;
    /// UI objects (by path) clicked one after another, one a second, for a look at a menu
    std::vector<std::string> press;
};
GlobalOptions& Options();

struct Command {
    using Setup = std::function<void(CLI::App& sub)>;
    Command(std::string name, std::string description, Setup setup);
    std::string name, description;
    Setup setup;
};
std::vector<Command*>& Commands();

/// exit status that a sub-command's callback sets
int& ExitStatus();

/// Applies the global options to the runtime's services (data folder, assets, seed).
void ApplyGlobalOptions();

} // namespace deadline::app
