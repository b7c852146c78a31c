/*
 * Steps the game scene headless in fixed frames and gathers the outcome of each run into a
 * SimResult. A stage run builds a runtime, seeds the random numbers, chooses the profile and only
 * then loads the scene. A challenge keeps one runtime and loads the scene anew for each lap. Both
 * pass the loaded scene to the same frame loop, which reads much of its outcome from static
 * members of the game classes. Runs therefore share process-wide state and have to follow one
 * another, with each result collected before the next scene is loaded.
 */
#include "app/Sim.h"

#include "app/Bot.h"
#include "content/Content.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/enemies/Character.h"
#include "game/enemies/HazardTally.h"
#include "game/enemies/Zombie.h"
#include "game/front/FadeObject.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/enemies/Explode.h"
#include "game/enemies/Reel.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include "engine/net/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace deadline::app {

using namespace engine;
using game::GameController;

// The pace is floored at 1 m/s, so a profile with no minimum speed cannot divide by zero, and a
// negative length counts as 0. A length of 1000 at 36 km/h gives 2 * 1000 / 10 + 60 = 260 s; the
// same length at 0 km/h gives 2060 s.
float StageTimeBound(int length, float minKPH) {
    float pace = std::max(1.0f, minKPH / 3.6f);
    return 2 * static_cast<float>(std::max(0, length)) / pace + 60;
}

namespace {

// Game seconds per frame. It does not depend on the wall clock, so a slow machine plays the same
// steps as a fast one.
const float kFrame = 1.0f / 60.0f;

} // namespace

void PlayLoaded(Runtime& rt, SimResult& r) {
    const float start = Time::time;
    // nobody looks at a headless run: the scenery need not turn see-through for the camera
    for (game::FadeObjectManager* f : FindObjectsOfType<game::FadeObjectManager>()) f->SetEnabled(false);
    Input::BeginFrame();
    // One frame is played before the controller is looked at, so that a start error raised during
    // it is seen here.
    rt.Frame(kFrame);
    GameController* gc = GameController::Instance;
    if (!gc || !gc->startError().empty()) {
        r.error = gc ? gc->startError() : "the game scene has no run controller";
        return;
    }
    r.started = true;
    // Game time at which to stop once the run has ended; -1 while it is still going.
    float after = -1;
    r.fuelLowest = game::Vehicle::fuel;
    // These two counters are static and would otherwise carry the bodies of an earlier run into
    // this one's skillKills.
    game::Explode::bodiesBlown = 0;
    game::Reel::bodiesShredded = 0;
    // The time bound also cuts the three seconds after the end short: with a bound of 260, a run
    // that ends at 259 s is left at about 260 s, not 262 s.
    while (Time::time - start < r.timeBound && (after < 0 || Time::time < after)) {
        Input::BeginFrame();
        const float ammoBefore = game::Vehicle::ammo;
        const float readyBefore = game::Vehicle::skillReady;
        rt.Frame(kFrame);
        // a use takes the readiness from full to nothing
        if (readyBefore == 1 && game::Vehicle::skillReady < 1) ++r.skillUses;
        // Only drops are summed. A frame in which ammunition rises, as from 20 to 50, adds 0
        // instead of taking 30 off the total.
        r.ammoUsed += std::max(0.0f, ammoBefore - game::Vehicle::ammo);
        // Frames after the end are left out, so the lowest value belongs to the run itself.
        if (after < 0) r.fuelLowest = std::min(r.fuelLowest, game::Vehicle::fuel);
        if (after < 0 && (GameController::isFinished || GameController::isGameover)) after = Time::time + 3;
    }
    // Looked up again after the loop, as the pointer from the first frame need not be the live
    // controller any more.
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
    if (gc) r.bossDeployed = gc->bossDeployed;
    r.bossKilled = GameController::bossKillCount > 0;
    if (r.bossKilled && GameController::gameProfile) r.bossReward = GameController::gameProfile->bossReward;
    r.damageBoss = game::HazardTally::boss;
    r.bombs = game::HazardTally::bombs;
    r.mines = game::HazardTally::mines;
    r.vomits = game::HazardTally::vomits;
    r.damageBomb = game::HazardTally::bomb;
    r.damageMine = game::HazardTally::mine;
    r.damageVomit = game::HazardTally::vomit;
    r.zombiesSpawned = GameController::zombieTotal;
    r.kills = GameController::killCount;
    r.skillKills = game::Explode::bodiesBlown + game::Reel::bodiesShredded;
    r.damageAttack = game::Vehicle::damageByAttack;
    r.damageCrash = game::Vehicle::damageByCrash;
    r.damageDeadLine = game::Vehicle::damageByDeadLine;
    r.zombieClung = game::Zombie::clungCount > 0;
    for (game::Character* c : FindObjectsOfType<game::Character>(true)) {
        // Without a "Hips" child the character's own position is taken, so every character found
        // gives one entry.
        Transform* hips = c->transform()->Find("Hips");
        Vector3 at = (hips ? hips : c->transform())->position();
        r.bodyPositions.push_back({at.x, at.y, at.z});
    }
    if (game::ShootingControl* aim = game::ShootingControl::Instance; aim && aim->gun) {
        r.shotsFired = aim->gun->shotsFired;
        r.shotHits = aim->gun->hits;
    }
    r.time = GameController::timeCount;
    r.lootG = GameController::lootG;
    r.fuelEnd = game::Vehicle::fuel;
    r.simulated = Time::time - start;
}

// An unknown stage returns with an error before any scene is loaded, and moneyAfter then equals
// moneyBefore.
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
    // A positive bound from the caller wins; 0 or less falls back to the one worked out from the
    // profile.
    r.timeBound = run.timeBound > 0 ? run.timeBound : StageTimeBound(profile->length, profile->minKPH);
    if (!run.vehicle.empty()) game::Data::Player().vehicle = run.vehicle;
    // The flag is static, and PlayChallenge leaves "newChallenge" or "challenge" in it; a stage
    // run must not inherit that.
    game::SceneLoader::flag.clear();
    GameController::gameProfile = profile;

    SceneManager::LoadSceneNow("Game");
    Bot bot(run.style);
    bot.Attach(rt);
    if (run.onFrame) rt.AddHook(Phase::FrameStart, run.onFrame);
    PlayLoaded(rt, r);
    if (!r.started) {
        r.moneyAfter = game::Data::Load<game::PlayerData>().money;
        return r;
    }
    PlayerPrefs::Save();
    r.moneyAfter = game::Data::Load<game::PlayerData>().money;
    return r;
}

} // namespace deadline::app

namespace deadline::app {

std::vector<ChallengeLap> PlayChallenge(const ChallengeRun& run) {
    std::vector<ChallengeLap> laps;
    Application::SetHeadless(true);
    Runtime rt;
    content::RegisterAll();
    game::GameProfiles::EnsureLoaded();
    if (!run.vehicle.empty()) game::Data::Player().vehicle = run.vehicle;
    const std::vector<const game::GameProfile*> profiles = game::GameProfiles::ChallengeLaps();
    Bot bot;
    bot.Attach(rt);
    // With laps at 0 or below the count never stops the loop, only the break at its end does.
    for (int i = 1; run.laps <= 0 || i <= run.laps; ++i) {
        ChallengeLap lap;
        lap.index = i;
        game::PlayerData& player = game::Data::Player();
        game::SceneLoader::flag = i == 1 ? "newChallenge" : "challenge";
        // every lap is a function of the seed and its number, however long its answer took
        Random::InitState(run.seed + static_cast<uint64_t>(i - 1));
        for (const auto& v : player.vehicleList)
            if (v.name == player.vehicle && i > 1) {
                const int at = v.nowChallenge.currentGameProfile;
                // An index outside the profile list, or an empty slot in it, leaves the name empty
                // instead of reading past the end.
                if (at >= 0 && at < static_cast<int>(profiles.size()) && profiles[at]) lap.profile = profiles[at]->name;
                // Whole rounds of the lap profiles already passed: with 4 profiles, 3 passes give
                // 0 and 9 passes give 2. An empty list gives 0 rather than a division by zero.
                lap.lapNumber = profiles.empty() ? 0 : v.nowChallenge.totalPass / static_cast<int>(profiles.size());
            }
        if (i == 1 && !profiles.empty() && profiles[0]) lap.profile = profiles[0]->name;
        const game::GameProfile* profile = game::GameProfiles::Find(lap.profile);
        lap.run.stage = lap.profile;
        lap.run.seed = run.seed + static_cast<uint64_t>(i - 1);
        // A lap whose profile is not found still gets a bound, 600 s of game time.
        lap.run.timeBound = profile ? StageTimeBound(profile->length, profile->minKPH) : 600;
        lap.run.moneyBefore = player.money;
        SceneManager::LoadSceneNow("Game");
        PlayLoaded(rt, lap.run);
        GameController* gc = GameController::Instance;
        if (gc && gc->logPosted) {
            lap.posted = true;
            lap.log = gc->postedLog;
            // the answer comes over the network, in wall-clock time; frames go on meanwhile
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(run.answerWait));
            while (GameController::Instance == gc && !gc->apiAnswered && engine::HttpClient::Get().inFlight() > 0 &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Input::BeginFrame();
                rt.Frame(kFrame);
            }
            lap.accepted = gc->apiAnswered;
            lap.answer = gc->apiResult;
        }
        // Read after the wait for the answer, so it also covers changes made by the frames played
        // meanwhile; the other figures of the lap were taken before them.
        lap.run.moneyAfter = game::Data::Player().money;
        laps.push_back(std::move(lap));
        // The reference holds only until the next push_back, which may move the vector's elements,
        // so afterLap must not keep it.
        const ChallengeLap& last = laps.back();
        if (run.afterLap) run.afterLap(last);
        // A lap that reached its time bound without finishing stops the challenge just as a game
        // over does. It stays in the list as the last entry.
        if (!last.run.started || !last.run.finished) break;
    }
    PlayerPrefs::Save();
    return laps;
}

} // namespace deadline::app
