/*
 * Keeps the command line's shared state in function-local statics and hands the options to the
 * engine; an empty folder or stage leaves the engine's setting alone.
 */
#include "app/Commands.h"
#include "app/ScratchRecord.h"

#include "content/scenes/GameScene.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"

namespace deadline::app {

GlobalOptions& Options() {
    static GlobalOptions o;
    return o;
}

std::vector<Command*>& Commands() {
    // Built on first use, so Commands constructed during static initialisation find it ready.
    static std::vector<Command*> c;
    return c;
}

Command::Command(std::string n, std::string d, Setup s) : name(std::move(n)), description(std::move(d)), setup(std::move(s)) {
    // Stores the bare address, so a Command must outlive the list's use.
    Commands().push_back(this);
}

int& ExitStatus() {
    static int status = 0;
    return status;
}

void ApplyGlobalOptions() {
    auto& o = Options();
    if (!o.dataDir.empty()) engine::Application::SetPersistentDataPath(o.dataDir);
    if (!o.assetsDir.empty()) engine::Application::SetAssetsPath(o.assetsDir);
    engine::Random::InitState(o.seed);
    if (!o.stage.empty()) content::scenes::defaultStage = o.stage;
    static bool scratchMade = false;
    if (!o.vehicle.empty() && !scratchMade) {
        // Set before the attempt: later calls neither repeat nor retry it.
        scratchMade = true;
        if (!UseScratchRecord(o.vehicle, o.level, &o.vehicleError)) o.vehicle.clear();
    }
}

} // namespace deadline::app
