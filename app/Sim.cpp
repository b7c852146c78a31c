#include "app/Sim.h"

#include "app/Bot.h"
#include "content/Content.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include <algorithm>

namespace deadline::app {

using namespace engine;
using game::GameController;

float StageTimeBound(int length, float minKPH) {
    float pace = std::max(1.0f, minKPH / 3.6f);
    return 2 * static_cast<float>(std::max(0, length)) / pace + 60;
}

SimResult PlayStage(const SimRun& run) {
    SimResult r;
    r.stage = run.stage;
    r.seed = run.seed;
    r.moneyBefore = game::Data::Load<game::PlayerData>().money;

    Application::SetHeadless(true);
    Runtime rt;
    Random::InitState(run.seed);
    content::RegisterAll();
    game::GameProfiles::EnsureLoaded();
    const game::GameProfile* profile = game::GameProfiles::Find(run.stage);
    if (!profile) {
        r.error = "no stage named \"" + run.stage + "\"";
        r.moneyAfter = r.moneyBefore;
        return r;
    }
    r.timeBound = run.timeBound > 0 ? run.timeBound : StageTimeBound(profile->length, profile->minKPH);
    if (!run.vehicle.empty()) game::Data::Player().vehicle = run.vehicle;
    game::SceneLoader::flag.clear();
    GameController::gameProfile = profile;

    SceneManager::LoadSceneNow("Game");
    Bot bot(run.style);
    bot.Attach(rt);
    const float dt = 1.0f / 60.0f;
    Input::BeginFrame();
    rt.Frame(dt);
    GameController* gc = GameController::Instance;
    if (!gc || !gc->startError().empty()) {
        r.error = gc ? gc->startError() : "the game scene has no run controller";
        r.moneyAfter = game::Data::Load<game::PlayerData>().money;
        return r;
    }
    r.started = true;
    // a few seconds more after the end, so that what the end pays is in the record
    float after = -1;
    r.fuelLowest = game::Vehicle::fuel;
    while (Time::time < r.timeBound && (after < 0 || Time::time < after)) {
        Input::BeginFrame();
        rt.Frame(dt);
        if (after < 0) r.fuelLowest = std::min(r.fuelLowest, game::Vehicle::fuel);
        if (after < 0 && (GameController::isFinished || GameController::isGameover)) after = Time::time + 3;
    }
    gc = GameController::Instance;
    r.finished = GameController::isFinished;
    r.gameOver = GameController::isGameover;
    if (gc) {
        r.reason = gc->gameOverReason();
        r.piecesLaid = gc->piecesLaid();
        r.distance = gc->reachedDistance;
        r.totalRewardG = gc->totalRewardG;
        r.killBonus = gc->killBonus;
        r.lootBonus = gc->lootBonus;
        r.timeBonus = gc->timeBonus;
        r.vipBonus = gc->vipBonus;
        r.totalBonusG = gc->totalBonusG;
        r.badges = gc->badgesEarned;
        r.resets = gc->resetCount;
        r.packsPlaced = gc->packsPlaced;
        r.packsCollected = gc->packsCollected;
        if (gc->deadLine) r.deadLineZ = gc->deadLine->transform()->position().z;
    }
    r.time = GameController::timeCount;
    r.lootG = GameController::lootG;
    r.fuelEnd = game::Vehicle::fuel;
    r.simulated = Time::time;
    PlayerPrefs::Save();
    r.moneyAfter = game::Data::Load<game::PlayerData>().money;
    return r;
}

} // namespace deadline::app
