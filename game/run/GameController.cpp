/*
 * Runs one drive along a stage, from scene start to finish or game over. Awake checks that the run
 * can start, picks the profile and difficulty and resets the shared counters; Start then spawns
 * the vehicle and sets up the scene from that profile. Update handles the end check, time,
 * controls and dead line, and records how far the player can see; FixedUpdate lays road up to that
 * distance and spawns zombies and packs. Much of the state is static, so that other classes can
 * read it without holding this object. Once an end flag is set, Update only brakes the vehicle and
 * refreshes the bars.
 */
#include "game/run/GameController.h"

#include "game/audio/AudioBox.h"
#include "game/audio/AudioImpact.h"
#include "game/data/Data.h"
#include "game/enemies/HazardTally.h"
#include "game/enemies/Zombie.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/anim/Tween.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/NumberFormat.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cmath>

namespace game {

using namespace engine;

// ---------------------------------------------------------------- links

namespace {
// the vehicle reads what it needs of the run through these
void LinkVehicle() {
    // The lambdas read the statics when called, not now, so linking once in Awake is enough even
    // though Start assigns the vehicle and the number displays later. Until then the pointers they
    // return can be null.
    VehicleRunLink::isFinished = [] { return GameController::isFinished; };
    VehicleRunLink::isGameover = [] { return GameController::isGameover; };
    VehicleRunLink::visibility = [] { return GameController::visibility; };
    VehicleRunLink::playerVehicle = [] { return GameController::playerVehicle.get(); };
    VehicleRunLink::bloodMask = [] { return GameController::bloodMask.get(); };
    // a wreck still hit after the game over shows no numbers over the game-over panel
    VehicleRunLink::damageNumber = [] { return GameController::isGameover ? nullptr : GameController::damageNumber.get(); };
    VehicleRunLink::damageNumberBig = [] {
        return GameController::isGameover ? nullptr : GameController::damageNumberBig.get();
    };
}
} // namespace

// ---------------------------------------------------------------- statics

void GameController::ResetStatics() {
    // Statics outlive the scene and its objects, so pointers, counters and tuning values all go
    // back to their defaults here. A new static that belongs to a run needs a line here too.
    Instance = nullptr;
    gameProfile = nullptr;
    ui = nullptr;
    bloodMask = nullptr;
    damageNumber = damageNumberBig = repairNumber = fuelNumber = ammoNumber = lootNumber = killLootNumber =
        levelLootNumber = nullptr;
    crosshair = nullptr;
    playerVehicle = nullptr;
    zombieTotal = killCount = lootTotal = lootCount = lootG = bossKillCount = 0;
    Vehicle::damageByAttack = Vehicle::damageByCrash = Vehicle::damageByDeadLine = 0;
    Zombie::clungCount = 0;
    HazardTally::Reset();
    timeCount = 0;
    isFinished = isGameover = false;
    // With these defaults the pace line begins at 6 × (0 - 6) = -36 m, and Start puts the dead
    // line at -50.
    deadLineBuffer = 50;
    minMeterPerSec = 6;
    deadTimeBuffer = 6;
    zombiePowerRatio = 1;
    visibility = 0;
    zombieNumberMultiplier = 1;
    supplementDeployBuffer = 0;
}

GameController::LapScale GameController::ScaleForLap(const GameProfile& profile, int totalPass, int lapProfiles) {
    LapScale s;
    // Whole rounds of the lap list: 12 laps passed with 5 profiles is lap 2, which gives 0.4 more
    // zombie power, 20 m less visibility and 1.2 times the zombies. An empty list counts as lap 0
    // instead of dividing by zero.
    s.lap = lapProfiles > 0 ? totalPass / lapProfiles : 0;
    s.zombiePowerRatio = profile.zombiePowerRatio + 0.2f * static_cast<float>(s.lap);
    // The floor also lifts a profile whose own visibility is below 50.
    s.visibility = std::max(50.0f, static_cast<float>(profile.visibility) - 10.0f * static_cast<float>(s.lap));
    // The cap is reached at lap 5; zombie power above has no cap and goes on rising.
    s.zombieNumberMultiplier = std::min(1.5f, 1.0f + 0.1f * static_cast<float>(s.lap));
    return s;
}

// ---------------------------------------------------------------- helpers

void GameController::Show(Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

VehicleController* GameController::Controller() const { return Vehicle::controller.get(); }

Rigidbody* GameController::Body() const {
    VehicleController* c = Controller();
    return c ? c->rigidbody() : nullptr;
}

void GameController::Refuse(std::string why, const std::string& key, const std::map<std::string, std::string>& tokens) {
    startError_ = std::move(why);
    Log::Error("The run cannot start: {}", startError_);
    // the player reads it in their language; the log keeps the whole story
    if (_ui.message) {
        _ui.message->text = startError_;
        GameObject* shown = _ui.message->gameObject();
        shown->SetActive(true);
        auto* localized = shown->GetComponent<ui::LocalizedText>();
        // A component already on the message is reused, so the object does not end up with two of
        // them setting the same text.
        if (!localized) localized = shown->AddComponent<ui::LocalizedText>();
        // Tokens go in before the key, so their values are in place when the key is applied.
        for (const auto& [name, value] : tokens) localized->SetToken(name, value);
        localized->SetKey(key);
    }
    if (contoller) contoller->SetActive(false);
    // Start dereferences profile_, which Awake sets only after the check has passed, so a refused
    // controller must not stay enabled.
    SetEnabled(false);
}

bool GameController::CheckCanStart() {
    // Makes the same choice of profile as Awake but changes nothing in the record. The first
    // failing test decides the message, and each failure goes through Refuse before false is
    // returned.
    PlayerData& player = Data::Player();
    const bool isChallenge = SceneLoader::flag == "challenge" || SceneLoader::flag == "newChallenge";
    const GameProfile* profile = gameProfile ? gameProfile : defaultGameProfile;
    if (isChallenge) {
        auto it = std::find_if(player.vehicleList.begin(), player.vehicleList.end(),
                               [&](const PlayerData::VehicleData& v) { return v.name == player.vehicle; });
        if (it == player.vehicleList.end()) {
            Refuse(fmt::format("the player record holds no vehicle named \"{}\" for the challenge", player.vehicle),
                   "Run/NoChallengeVehicle", {{"Vehicle", player.vehicle}});
            return false;
        }
        // Awake wipes the running record for a new challenge, so the index stored in it does not
        // count here.
        int index = SceneLoader::flag == "newChallenge" ? 0 : it->nowChallenge.currentGameProfile;
        // The index comes from the player record and may not fit the lap list. Awake uses it on
        // the same list without a test of its own and relies on this one.
        if (index < 0 || index >= static_cast<int>(challenge.gameProfiles.size()) || !challenge.gameProfiles[index]) {
            Refuse(fmt::format("the challenge has no lap profile at index {} ({} laps set)", index,
                               challenge.gameProfiles.size()),
                   "Run/NoLap", {{"Index", std::to_string(index)}});
            return false;
        }
        profile = challenge.gameProfiles[index];
    }
    if (!profile) {
        Refuse("no stage profile was chosen and the scene has no default profile", "Run/NoStage", {});
        return false;
    }
    std::vector<std::string> errors;
    if (!GameProfiles::Validate(*profile, errors)) {
        std::string text = "stage \"" + profile->name + "\" is broken";
        for (const std::string& e : errors) text += "\n" + e;
        Refuse(text, "Run/BrokenStage", {{"Stage", profile->name}});
        return false;
    }
    // Both tests are needed: the path must be a template, and the template must carry a Vehicle,
    // because Start instantiates it and takes that component.
    if (!Resources::IsTemplate("Vehicles/" + player.vehicle) || !Resources::Load<Vehicle>("Vehicles/" + player.vehicle)) {
        Refuse(fmt::format("no vehicle template \"Vehicles/{}\" for the vehicle named in the player record",
                           player.vehicle),
               "Run/NoVehicleTemplate", {{"Path", "Vehicles/" + player.vehicle}});
        return false;
    }
    // The error is read from the template, so a broken sheet is found before anything is spawned.
    if (const std::string& sheet = Resources::Load<Vehicle>("Vehicles/" + player.vehicle)->sheetError; !sheet.empty()) {
        Refuse(fmt::format("the vehicle \"{}\" has a broken sheet: {}", player.vehicle, sheet), "Run/BrokenVehicle",
               {{"Vehicle", player.vehicle}});
        return false;
    }
    // without its record the vehicle would get no full health and the run would end at once
    bool owned = std::any_of(player.vehicleList.begin(), player.vehicleList.end(),
                             [&](const PlayerData::VehicleData& v) { return v.name == player.vehicle; });
    // In a challenge the search above has already found the vehicle, so only a single stage can
    // fail here.
    if (!owned) {
        Refuse(fmt::format("the player record owns no vehicle named \"{}\"", player.vehicle), "Run/VehicleNotOwned",
               {{"Vehicle", player.vehicle}});
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- creation

void GameController::Awake() {
    Instance = this;
    LinkVehicle();
    LinkPacks();
    // Pause sets the scale to 0; a scene loaded from the paused state would otherwise start
    // frozen.
    Time::timeScale = 1;
    ui = &_ui;
    isFinished = isGameover = false;
    // nothing of the record changes before the run is known to be able to start
    if (!CheckCanStart()) return;

    PlayerData& player = Data::Player();
    vehicleData = nullptr;
    for (auto& v : player.vehicleList)
        if (v.name == player.vehicle) {
            // Points into the player's own list, so changes made through it reach the record.
            // Adding or removing vehicles during the run could leave it dangling.
            vehicleData = &v;
            break;
        }
    challenge.enable = SceneLoader::flag == "challenge" || SceneLoader::flag == "newChallenge";
    if (challenge.enable) {
        // Rises for a continued challenge as well as a new one, since both flags lead here, but
        // not for a refused start.
        player.challengeCount += 1;
        Show(_ui.replayBtn.get(), false);
        Show(_ui.nextBtn.get(), false);
        Show(_ui.gameoverReplayBtn.get(), false);
        Show(_ui.restartBtn.get(), false);
        Show(_ui.challengeNextBtn.get(), true);
        // Must come before the next line, which reads the lap index from this record. Start clears
        // the record again and fills in the spawned vehicle's state.
        if (SceneLoader::flag == "newChallenge") vehicleData->nowChallenge = {};
        gameProfile = challenge.gameProfiles[vehicleData->nowChallenge.currentGameProfile];
        LapScale s = ScaleForLap(*gameProfile, vehicleData->nowChallenge.totalPass,
                                 static_cast<int>(challenge.gameProfiles.size()));
        zombiePowerRatio = s.zombiePowerRatio;
        visibility = s.visibility;
        zombieNumberMultiplier = s.zombieNumberMultiplier;
        Log::Info("Power = {}, visibility = {}, Zombie number = {}", zombiePowerRatio, visibility,
                  zombieNumberMultiplier);
    } else {
        Show(_ui.challengeNextBtn.get(), false);
        // A stage chosen before the scene was loaded wins over the scene's default.
        if (!gameProfile) gameProfile = defaultGameProfile;
        player.nowMap = gameProfile->name;
        zombiePowerRatio = gameProfile->zombiePowerRatio;
        visibility = static_cast<float>(gameProfile->visibility);
        zombieNumberMultiplier = 1;
    }
    // Keeps this run's profile apart from the static one, which SetNextMap may move on to the next
    // stage while Update and the road laying still need the current one.
    profile_ = gameProfile;
    // Kilometres an hour to metres a second, the unit DeadLine::Pace takes: 36 becomes 10.
    minMeterPerSec = profile_->minKPH / 60 / 60 * 1000;
    lootG = zombieTotal = killCount = lootTotal = lootCount = bossKillCount = 0;
    timeCount = 0;
    Vehicle::damageByAttack = Vehicle::damageByCrash = Vehicle::damageByDeadLine = 0;
    Zombie::clungCount = 0;
    HazardTally::Reset();
    // the vehicle spawned at first run brings its own skill, which may set it again
    supplementDeployBuffer = 0;
    // Saved last, so that the raised challenge count, the cleared record or the new current map
    // are all included.
    player.Save();
}

// ---------------------------------------------------------------- first run

void GameController::Start() {
    // Relies on Awake having passed its check; profile_ is not tested here.
    const GameProfile& p = *profile_;
    PlayerData& player = Data::Player();
    Log::Info("GameProfile name: {}", p.name);

    if (pause) {
        pause->StretchToParent();
        pause->gameObject()->SetActive(false);
    }

    // The spawn has to come before the skill panel and the challenge record below, because both
    // read Vehicle's statics, which belong to the vehicle spawned here.
    GameObject* templ = Resources::LoadObject("Vehicles/" + player.vehicle);
    GameObject* spawned = templ ? Instantiate(templ) : nullptr;
    playerVehicle = spawned ? spawned->GetComponent<Vehicle>() : nullptr;

    // From here on the links set in Awake hand the vehicle these scene objects.
    bloodMask = _bloodMask;
    damageNumber = _damageNumber;
    damageNumberBig = _damageNumberBig;
    repairNumber = _repairNumber;
    fuelNumber = _fuelNumber;
    ammoNumber = _ammoNumber;
    lootNumber = _lootNumber;
    killLootNumber = _killLootNumber;
    levelLootNumber = _levelLootNumber;
    crosshair = _crosshair;

    if (finishLine) {
        Vector3 f = finishLine->transform()->position();
        // A first position only: when the profile has an end piece, AddRoadForward moves the line
        // to the middle of that piece.
        finishLine->transform()->SetPosition({f.x, f.y, static_cast<float>(p.length)});
    }
    if (Camera* cam = Camera::main()) {
        // The clip plane and the end of the fog share one distance, and the background has the
        // fog's colour, so the road fades out instead of ending at a visible edge.
        cam->farClipPlane = visibility;
        cam->backgroundColor = p.fogColor;
    }
    if (skyLight) skyLight->color = p.skyColor;
    RenderSettings::SetFogColor(p.fogColor);
    RenderSettings::SetFogEndDistance(visibility);
    if (border) border->SetActive(p.border);

    const bool activeSkill = Vehicle::skill && Vehicle::skill->type == Skill::Types::Active;
    if (skillImage) {
        // The group two levels above the icon is switched as a whole; a passive skill or none
        // hides it.
        if (Transform* parent = skillImage->transform()->parent())
            if (Transform* group = parent->parent()) group->gameObject()->SetActive(activeSkill);
        if (Vehicle::skill) skillImage->sprite = Vehicle::skill->icon;
    }
    if (goldBag && goldBagAnchor) goldBag->transform()->SetPosition(goldBagAnchor->transform()->position());

    game::AudioBox::CleanUp("music");
    if (!p.music.empty()) {
        game::AudioOption music;
        music.solo = game::AudioOption::Solo::Force;
        music.loop = true;
        game::AudioBox::Play(p.music, music);
    }

    // The same place DeadLine::Target gives for a vehicle at z 0 while the pace is negative:
    // max(-36, 0) - 50 = -50 with the default values.
    if (deadLine) deadLine->transform()->SetPosition({0, 0, -static_cast<float>(deadLineBuffer)});
    // This call and the next find their methods by name, so renaming either method means changing
    // the text here.
    Invoke("AddRoadBackward", 0.5f);
    // Four ticks a second. DeadLine::Damage contains no frame time, so changing this interval
    // changes how much damage a second behind the line costs.
    InvokeRepeating("BehindDeadLineDamage", 0, 0.25f);
    game::AudioImpact::muteAll = false;

    if (challenge.enable && vehicleData) {
        auto& record = vehicleData->nowChallenge;
        if (SceneLoader::flag == "newChallenge") {
            // A new challenge takes its first carried state from the freshly spawned vehicle; a
            // continued one goes the other way and overwrites the vehicle's state with what the
            // last lap left.
            record = {};
            record.health = Vehicle::health;
            record.fuel = Vehicle::fuel;
            record.ammo = Vehicle::ammo;
        } else {
            Vehicle::health = record.health;
            Vehicle::fuel = record.fuel;
            Vehicle::ammo = record.ammo;
        }
    }

    if (_ui.firstPlayArrow) {
        if (PlayerPrefs::GetInt("FirstPlayArrow", 0) != 0) {
            _ui.firstPlayArrow->gameObject()->SetActive(false);
        } else {
            Tween::LocalMoveY(_ui.firstPlayArrow->transform(), 3, 1)->SetLoops(-1, LoopType::Yoyo);
            // Noted as soon as the arrow is shown, so it appears in one run only, whether or not
            // the player drives.
            PlayerPrefs::SetInt("FirstPlayArrow", 1);
        }
    }
}

// ---------------------------------------------------------------- each frame

void GameController::Update() {
    VehicleController* c = Controller();
    Rigidbody* body = c ? c->rigidbody() : nullptr;
    // Without a body there is no position to judge, so neither time nor the end check moves on.
    if (!body) return;
    const Vector3 bodyPos = body->position();
    reachedDistance = bodyPos.z;
    // AddRoadForward lays road up to 50 m beyond this point. The vehicle's own position is
    // preferred, with the physics body standing in when there is no vehicle.
    visualDistance = (playerVehicle ? playerVehicle->transform()->position().z : bodyPos.z) + visibility;

    if (isFinished || isGameover) {
        // PlayerControl is not reached after the end, so the last throttle and steering would stay
        // in force if they were not overwritten here.
        c->throttleInput = 0;
        c->steerInput = 0;
        c->brakeInput = 1;
        // the bars show how the run ended and alert no more
        UpdateBars();
        for (Bar* bar : {_ui.healthBar.get(), _ui.fuelBar.get(), _ui.ammoBar.get()})
            if (bar && !bar->stopped) bar->StopAlert();
        return;
    }

    // Without a finish line no position can reach infinity, so the run can only be lost.
    const float finishZ = finishLine ? finishLine->transform()->position().z : Mathf::Infinity;
    std::string end = EndCheck(Vehicle::health, Vehicle::fuel, bodyPos, body->velocity().z, finishZ);
    // Any other text that is not empty counts as a game over, so a new way of winning added to
    // EndCheck needs its own branch here.
    if (end == "finish") {
        Finish();
        return;
    }
    if (!end.empty()) {
        // Stored before the call because GameOver takes no argument.
        gameOverReason_ = end;
        GameOver();
        return;
    }

    // Counted after the end check, so the frame that ends the run adds no time, and before
    // MoveDeadLine, since the pace line depends on it.
    timeCount += Time::deltaTime;
    PlayerControl();
    UpdateBlockingCheckFactor();
    progress = reachedDistance / static_cast<float>(profile_->length);
    MoveDeadLine();
    DeployBossIfDue();

    UpdateBars();
}

void GameController::UpdateBars() {
    // a vehicle whose record set no full values shows empty bars rather than a division by zero
    auto share = [](float now, float full) { return full > 0 ? std::clamp(now / full, 0.0f, 1.0f) : 0.0f; };
    if (_ui.healthBar) _ui.healthBar->value = share(Vehicle::health, Vehicle::baseHealth);
    if (_ui.fuelBar) _ui.fuelBar->value = share(Vehicle::fuel, Vehicle::baseFuel);
    if (_ui.ammoBar) _ui.ammoBar->value = share(Vehicle::ammo, Vehicle::baseAmmo);
}

// ---------------------------------------------------------------- each physics step

void GameController::FixedUpdate() {
    // Comes before the end test below, so road still appears ahead of a vehicle rolling on after
    // the finish. One call lays one piece at most.
    AddRoadForward();
    // after the end too: a car rolling past the finish still shows its speed, a wreck shows 0
    if (_ui.speed) {
        Rigidbody* body = Body();
        // along the ground: a car resting on its springs still carries one step of gravity
        const Vector3 v = body && Vehicle::health > 0 ? body->velocity() : Vector3{};
        // Metres a second to kilometres an hour: 10 shows as 36.
        _ui.speed->text = SpeedText(Vector2(v.x, v.z).magnitude() * 60 * 60 / 1000);
    }
    if (isGameover || isFinished) return;
    if (progressBar) {
        auto* rt = progressBar->GetComponent<ui::RectTransform>();
        // Only the right edge moves, so the bar grows with progress and keeps its height.
        if (rt) rt->SetAnchorMax({progress, rt->anchorMax().y});
    }
    if (skillMask && Vehicle::skill && Vehicle::skill->type == Skill::Types::Active) {
        float ready = Vehicle::skillReady;
        // Acting only on a change makes the highlight fire once, in the step where the skill
        // becomes ready, and not in every step while it stays ready.
        if (skillMask->fillAmount() != ready) {
            if (ready == 1) HighLight(skillMask->transform()->position());
            skillMask->SetFillAmount(ready);
        }
    }
    SpawnZombies();
    SpawnPacks();
}

std::string GameController::SpeedText(float kmh) {
    // below half a km/h the car stands: no flickering 1
    return kmh < 0.5f ? "0" : ui::FormatNumber(kmh, "0");
}

std::string GameController::EndCheck(float health, float fuel, Vector3 p, float velocityZ, float finishZ) {
    // the order matters: a vehicle destroyed on the finish line has lost
    if (health <= 0) return "health";
    if (p.y <= -6) return "fell";
    if (p.x <= -20 || p.x >= 20) return "band";
    // out of fuel ends the run only once the vehicle has slowed down or rolls back
    if (fuel <= 0 && velocityZ <= 1) return "fuel";
    if (p.z >= finishZ) return "finish";
    return {};
}

// ---------------------------------------------------------------- control

GameController::Drive GameController::MapStick(Vector2 stick, Vector3 bodyForward, float fuel) {
    // The stick is read in road directions, not the vehicle's: up means along +z whichever way the
    // vehicle faces, and the steering turns it toward that direction.
    Vector3 v{std::clamp(stick.x, -1.0f, 1.0f), 0, std::clamp(stick.y, -1.0f, 1.0f)};
    Drive d;
    float a = Vector3::SignedAngle(bodyForward, v, Vector3::up());
    // Measured from the rear, for the reverse case below.
    float b = Vector3::SignedAngle(-bodyForward, v, Vector3::up());
    // Up to 130 degrees to either side the vehicle drives forward in a curve. A stick 90 degrees
    // off gives a steer of 0.5 in size.
    if (std::abs(a) < 130) {
        d.throttle = v.magnitude();
        d.steer = a / 180;
    } else {
        // the stick points backward: reverse, counter-steering
        d.throttle = -v.magnitude();
        // The negative divisor turns the wheels the other way for reversing: 18 degrees off the
        // rear gives -0.4.
        d.steer = b / -45;
    }
    // Only the throttle is cut; the steering still works, so a vehicle out of fuel can be guided
    // while it coasts.
    if (fuel <= 0) d.throttle = 0;
    return d;
}

void GameController::PlayerControl() {
    VehicleController* c = Controller();
    if (!c || !c->rigidbody()) return;
    Vector2 stick = moveJoystick ? moveJoystick->Direction() : Vector2{};
    // the arrow points at the stick until the player drives, by touch, keys or a game controller
    if (_ui.firstPlayArrow && _ui.firstPlayArrow->gameObject()->activeSelf() &&
        (stick.sqrMagnitude() > 0 || (moveJoystick && moveJoystick->isHeld()))) {
        // The arrow's tween loops without end, so it is killed here and not just hidden with its
        // object.
        Tween::Kill(_ui.firstPlayArrow->transform());
        _ui.firstPlayArrow->gameObject()->SetActive(false);
    }
    Vector3 forward = c->rigidbody()->rotation() * Vector3::forward();
    Drive d = MapStick(stick, forward, Vehicle::fuel);
    c->throttleInput = d.throttle;
    c->steerInput = d.steer;
    // Releases the brake each frame; a stick pulled back acts through negative throttle instead.
    c->brakeInput = 0;
}

// ---------------------------------------------------------------- pause, highlight, skill, next stage

void GameController::Pause() {
    if (pause) pause->gameObject()->SetActive(true);
    if (contoller) contoller->SetActive(false);
    // Stops scaled time, so timeCount in Update no longer grows; Resume and Awake set it back to
    // 1.
    Time::timeScale = 0;
    if (_ui.contoller)
        for (auto* n : _ui.contoller->gameObject()->GetComponentsInChildren<ui::FloatingNumber>(true))
            if (!n->permanent()) Destroy(n->gameObject());
}

void GameController::Resume() {
    Data::Player().Save();
    if (pause) pause->gameObject()->SetActive(false);
    if (contoller) contoller->SetActive(true);
    Time::timeScale = 1;
}

void GameController::HighLight(Vector3 pos) {
    if (!highLight) return;
    highLight->transform()->SetPosition(pos);
    HighLight();
}

void GameController::HighLight() {
    if (!highLight) return;
    Image* ring = highLight.get();
    // Scale and colour are set back first, so a second highlight starts from full size and yellow
    // even after an earlier one has grown and faded the ring.
    ring->transform()->SetLocalScale(Vector3::one());
    Tween::Scale(ring->transform(), 2.0f, 1);
    ring->color = {1, 0.92f, 0.016f, 1};
    // Fading to a fully transparent colour hides the ring at the end, so it needs no switching
    // off.
    Tween::ToColor(ring, [ring] { return ring->color; }, [ring](Color c) { ring->color = c; }, Color{0, 0, 0, 0}, 1);
}

void GameController::ActiveSkill() { Vehicle::ActiveSkill(); }

void GameController::DeactiveSkill() { Vehicle::DeactiveSkill(); }

void GameController::SetNextMap() {
    if (!gameProfile) return;
    const GameProfile* next = gameProfile->nextGameProfile.Get();
    if (!next) return;
    const auto& maps = Data::Player().mapList;
    bool unlocked = std::any_of(maps.begin(), maps.end(), [&](const PlayerData::Map& m) { return m.name == next->name; });
    // While the next stage is not in the player's map list the current profile stays chosen. The
    // running stage is not affected, as it uses profile_.
    if (unlocked) gameProfile = next;
}

// ---------------------------------------------------------------- run endings

// Finish and GameOver live with the rewards and end panels (GameControllerEnding.cpp).

// ---------------------------------------------------------------- road

void GameController::Lay(RoadModule* templ, Vector3 at, bool turned, bool forward) {
    // Expects the middle of the piece in at, so callers add half its length to the distance
    // already covered.
    Quaternion rot = turned ? Quaternion::Euler(0, 180, 0) : Quaternion::identity();
    const auto t0 = std::chrono::steady_clock::now();
    GameObject* g = Instantiate(templ->gameObject(), at, rot);
    roadAssemblySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    RoadModule* piece = g ? g->GetComponent<RoadModule>() : nullptr;
    // Nothing is counted for a piece that did not come up, so the covered distance never includes
    // road that is not there.
    if (!piece) return;
    ++piecesLaid_;
    if (forward) {
        // The newest piece is also the source of the next one, which is drawn from its seeds.
        lastRoadModule = piece;
        generatedDistance += static_cast<float>(piece->length);
    } else {
        lastRoadModuleBackward = piece;
        generatedBackward += static_cast<float>(piece->length);
    }
}

void GameController::AddRoadForward() {
    if (!profile_) return;
    const GameProfile& p = *profile_;
    if (p.endRoadModule) {
        if (endRoadDeployed) return;
        // The end piece waits until the road covers the stage length. With a length of 600 and
        // road up to 610, an end piece 40 m long is centred at 630, and the finish line goes there
        // too.
        if (generatedDistance >= static_cast<float>(p.length)) {
            RoadModule* end = p.endRoadModule.Get<RoadModule>();
            if (!end) return;
            Vector3 at{0, 0, generatedDistance + static_cast<float>(end->halfLength())};
            const auto t0 = std::chrono::steady_clock::now();
            GameObject* g = Instantiate(end->gameObject(), at, Quaternion::identity());
            roadAssemblySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (g) ++piecesLaid_;
            if (finishLine) finishLine->transform()->SetPosition(at);
            endRoadDeployed = true;
            // the end piece closes the road: nothing more is laid on top of it
            return;
        }
    }
    // With the vehicle at 100 and a visibility of 200, pieces are added until the road reaches
    // 350.
    if (generatedDistance >= visualDistance + 50) return;

    RoadModule* templ = nullptr;
    // Zero means that nothing has been laid yet. A start piece 20 m long sets the distance to -10,
    // is then centred at 0, and leaves the distance at 10.
    if (generatedDistance == 0) {
        templ = p.startRoadModule.Get<RoadModule>();
        if (!templ) return;
        generatedDistance = -static_cast<float>(templ->halfLength());
    } else {
        templ = lastRoadModule ? lastRoadModule->DrawSeed() : nullptr;
        if (!templ) return;
    }
    bool turned = templ->mirror && Random::value() > 0.5f;
    Lay(templ, {0, 0, generatedDistance + static_cast<float>(templ->halfLength())}, turned, true);
}

void GameController::AddRoadBackward() {
    if (!profile_) return;
    // The first call lays no start piece, since AddRoadForward puts it at 0. It only borrows the
    // template as a source of seeds and counts the half that already reaches behind 0.
    if (!lastRoadModuleBackward) {
        RoadModule* start = profile_->startRoadModule.Get<RoadModule>();
        if (!start) return;
        lastRoadModuleBackward = start;
        generatedBackward = static_cast<float>(start->halfLength());
    }
    // a few pieces a call, the rest on the next frames, so that no sight distance stalls a frame
    for (int laid = 0; generatedBackward < visibility; ++laid) {
        // The covered distance and the last piece are members, so the next call continues exactly
        // where this one stopped.
        if (laid == kBackwardPiecesPerCall) {
            Invoke("AddRoadBackward", 0);
            return;
        }
        RoadModule* templ = lastRoadModuleBackward->DrawSeed();
        // A piece without length would not bring the distance any closer to the visibility, and
        // the calls would never end.
        if (!templ || templ->length <= 0) return; // an empty seed list ends the stretch
        // backward pieces face backward; a mirrorable one faces forward half of the time
        bool turned = !(templ->mirror && Random::value() > 0.5f);
        // Mirror image of the forward road: with 10 m covered, a piece 30 m long is centred at
        // -25.
        Lay(templ, {0, 0, -(generatedBackward + static_cast<float>(templ->halfLength()))}, turned, false);
    }
}

// ---------------------------------------------------------------- spawning
// These come with the spawners; the run calls them at their places in the physics
// step. The dead line and the reset live in GameControllerEnding.cpp.

// DeployBossIfDue and SpawnZombies live in GameControllerSpawning.cpp, the packs in
// GameControllerPacks.cpp.

void GameController::OnDestroy() {
    // Another controller may already have taken over these statics, so each is cleared only while
    // it still refers to this object; left alone, it would dangle.
    if (Instance == this) Instance = nullptr;
    if (ui == &_ui) ui = nullptr;
}

} // namespace game
