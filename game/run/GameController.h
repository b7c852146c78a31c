#pragma once
// The run controller: the one component of the "Game" scene that runs a stage (or a
// challenge lap) from the scene's creation until the player leaves it.
//
// It picks and scales the stage, spawns the player's vehicle, dresses the scene from
// the profile, turns the joystick into throttle and steering, lays the road ahead
// and behind, keeps the HUD current, and ends the run by finishing or game over.
// Other run components reach it through its statics, which outlive the scene and
// are reset by the next game scene's creation.
//
// Index:  scene data (fields)  ·  run state  ·  statics  ·  operations  ·  lifecycle
//
// The scene builder adds it on an inactive object, fills the fields, then activates
// the object: creation (Awake) reads the fields.

#include "game/data/PlayerData.h"
#include "game/run/GameProfile.h"
#include "game/run/RoadModule.h"
#include "game/run/SafeGroundScaner.h"
#include "game/vehicle/Bar.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/ui/FloatingNumber.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct RaycastHit;
class Light;
class VehicleController;
class Rigidbody;
} // namespace engine

namespace game {

class GameController : public engine::Behaviour {
public:
    using Image = engine::ui::Image;
    using Text = engine::ui::Text;
    using Rect = engine::ui::RectTransform;
    using Button = engine::ui::Button;
    using NumberLook = std::shared_ptr<engine::ui::FloatingNumberTemplate>;

    /// The HUD and panel references, set in the scene.
    struct UI {
        /// the HUD layer that floating numbers are anchored to
        engine::Ref<Rect> contoller;
        /// vehicle bars
        engine::Ref<Bar> healthBar, fuelBar, ammoBar;
        engine::Ref<engine::GameObject> canvas;
        engine::Ref<engine::GameObject> rewardBadgeKill, rewardBadgeTime, rewardBadgeLoot, rewardBadgeVip;
        engine::Ref<Text> rewardTotal, rewardKillBonus, rewardTimeBonus, rewardLootBonus, rewardVipBonus;
        engine::Ref<Text> gameOverRewardTotal;
        /// says why the run ended (localised, keys "GameOver/Reason/...")
        engine::Ref<Text> gameOverReason;
        /// fill bar of the pace line
        engine::Ref<Image> deadBar;
        /// speed read-out in km/h
        engine::Ref<Text> speed;
        engine::Ref<Image> exitHighLight;
        /// the group opacity of a badge the finish did not earn: it shows dimmed, with its
        /// requirement, and its "NotEarned" child (if any) in place of its bonus line
        float unearnedBadgeAlpha = 0.4f;
        engine::Ref<Button> exitBtn, replayBtn, nextBtn, storyEndBtn, challengeNextBtn, gameoverReplayBtn, restartBtn;
        /// a challenge lap's totals on the finish and game-over panels, with the tokens
        /// "Lap", "Distance" (km) and "Kills"; shown only for a challenge. Optional.
        engine::Ref<Text> challengeLapSummary, challengeOverSummary;
        /// a bobbing arrow shown on the very first run
        engine::Ref<Rect> firstPlayArrow;
        /// where a run that cannot start says why; optional
        engine::Ref<Text> message;
    };

    // ---- scene data ----
    /// stage used when the scene is entered without a chosen profile
    const GameProfile* defaultGameProfile = nullptr;
    Challenge challenge;
    UI _ui;
    engine::Ref<engine::Light> skyLight;
    /// metres: zombies are spawned only once the last road piece lies beyond this z
    float safeDistance = 10;
    engine::Ref<engine::GameObject> border;
    /// pick-up pack templates
    TemplateRef repairPack, fuelPack, ammoPack, lootPack;
    /// shown when the vehicle is stuck
    engine::Ref<engine::GameObject> resetBtn;
    /// its right anchor follows `progress`
    engine::Ref<Image> progressBar;
    /// finish gate; its z is the finish distance
    engine::Ref<engine::GameObject> finishLine;
    engine::Ref<engine::GameObject> deadLine;
    /// the on-screen control layer; hidden at pause, finish and game over
    engine::Ref<engine::GameObject> contoller;
    engine::Ref<Rect> finish, pause, gameOver;
    engine::Ref<Image> _bloodMask;
    NumberLook _damageNumber, _damageNumberBig, _repairNumber, _fuelNumber, _ammoNumber, _lootNumber,
        _killLootNumber, _levelLootNumber;
    engine::Ref<Image> skillImage;
    /// readiness 0..1 as a fill
    engine::Ref<Image> skillMask;
    /// a ring moved to a spot and pulsed
    engine::Ref<Image> highLight;
    engine::Ref<engine::GameObject> _crosshair;
    engine::Ref<Rect> goldBagAnchor, goldBag;
    engine::Ref<SafeGroundScaner> safeGroundScaner;
    engine::Ref<engine::ui::Joystick> moveJoystick;

    // ---- run state (zero when the scene is created) ----
    /// the record's entry for the selected vehicle; null when the record has none
    PlayerData::VehicleData* vehicleData = nullptr;
    /// z of the vehicle's physics body this frame
    float reachedDistance = 0;
    /// z of the vehicle root plus visibility: how far ahead the world must exist
    float visualDistance = 0;
    /// reachedDistance / profile length; not clamped
    float progress = 0;
    engine::Ref<RoadModule> lastRoadModule;
    /// metres: z of the forward end of the laid road; 0 means nothing laid yet
    float generatedDistance = 0;
    bool endRoadDeployed = false;
    /// first the start piece's template, then laid pieces
    engine::Ref<RoadModule> lastRoadModuleBackward;
    /// metres from z = 0 to the backward end of the laid road
    float generatedBackward = 0;
    int repirPackTotal = 0, fuelPackTotal = 0, ammoPackTotal = 0, lootPackTotal = 0;
    /// packs laid on the road and packs collected, by Supplement::Type (repair, fuel, ammo, loot)
    std::array<int, 4> packsPlaced{}, packsCollected{};
    bool bossDeployed = false;
    float blockingCheckFactor = 0;
    int totalRewardG = 0, totalBonusG = 0, killBonus = 0, lootBonus = 0, timeBonus = 0, vipBonus = 0;
    /// the badges the finish earned, "kill", "loot", "time" (a badge may pay 0)
    std::vector<std::string> badgesEarned;
    /// resets carried out (the vehicle lifted onto safe ground)
    int resetCount = 0;

    // ---- statics (process-wide) ----
    static inline GameController* Instance = nullptr;
    static inline const GameProfile* gameProfile = nullptr;
    static inline UI* ui = nullptr;
    static inline engine::Ref<Image> bloodMask;
    static inline NumberLook damageNumber, damageNumberBig, repairNumber, fuelNumber, ammoNumber, lootNumber,
        killLootNumber, levelLootNumber;
    static inline engine::Ref<engine::GameObject> crosshair;
    /// the vehicle spawned for this run (its root object)
    static inline engine::Ref<Vehicle> playerVehicle;
    static inline int zombieTotal = 0, killCount = 0, lootTotal = 0, lootCount = 0, lootG = 0, bossKillCount = 0;
    /// seconds of running time
    static inline float timeCount = 0;
    static inline bool isFinished = false, isGameover = false;
    /// metres the dead line stays behind; also the clean-up margin behind the vehicle
    static inline int deadLineBuffer = 50;
    /// metres per second
    static inline float minMeterPerSec = 6;
    /// seconds of grace before the pace starts to count
    static inline int deadTimeBuffer = 6;
    static inline float zombiePowerRatio = 1;
    /// metres: far plane, fog end, spawn distance, aiming range
    static inline float visibility = 0;
    static inline float zombieNumberMultiplier = 1;
    /// the passive skill's share of extra packs: each kind's pack distance is divided by
    /// 1 + this; 0 at the creation of a run, set by the vehicle's skill
    static inline float supplementDeployBuffer = 0;

    /// the statics as before the first game scene (tests)
    static void ResetStatics();

    // ---- operations ----
    /// the stage values of a challenge lap after `totalPass` laps passed over `lapProfiles` profiles
    struct LapScale {
        int lap = 0;
        float zombiePowerRatio = 1;
        float visibility = 0;
        float zombieNumberMultiplier = 1;
    };
    static LapScale ScaleForLap(const GameProfile& profile, int totalPass, int lapProfiles);

    /// turns the joystick into throttle and steering on the vehicle controller
    void PlayerControl();
    /// the control mapping: stick (h, w) and the body's forward direction to inputs
    struct Drive {
        float throttle = 0, steer = 0;
    };
    static Drive MapStick(engine::Vector2 stick, engine::Vector3 bodyForward, float fuel);

    /// the speed read-out for `kmh`: whole km/h, 0 below half a km/h
    static std::string SpeedText(float kmh);

    /// The end checks of a running frame in their order: "health", "fell", "band" or
    /// "fuel" for a game over, "finish", or empty while the run goes on.
    static std::string EndCheck(float health, float fuel, engine::Vector3 bodyPosition, float velocityZ,
                                float finishZ);

    void Pause();
    void Resume();
    void HighLight(engine::Vector3 pos);
    void HighLight();
    void ActiveSkill();
    void DeactiveSkill();
    void SetNextMap();
    /// the two run endings; each acts once per run
    void Finish();
    void GameOver();

    /// writes the vehicle's health, fuel and ammunition into the HUD's bars, 0..1
    void UpdateBars();

    /// one forward step of the road; also after the run has ended
    void AddRoadForward();
    /// the stretch behind the start, laid once, at most kBackwardPiecesPerCall pieces a
    /// call; the rest follow on the next frames
    void AddRoadBackward();
    static constexpr int kBackwardPiecesPerCall = 8;

    /// why the run did not start; empty for a run that started
    const std::string& startError() const { return startError_; }
    /// the reason of the last game over: "health", "fell", "band", "fuel"; empty otherwise
    const std::string& gameOverReason() const { return gameOverReason_; }
    /// the dead line's damage took the last of the health
    bool caughtByDeadLine() const { return caughtByDeadLine_; }
    /// the localisation key of the game-over panel's reason for an EndCheck result;
    /// `deadLine` when the dead line's damage ended it
    static std::string GameOverReasonKey(const std::string& end, bool deadLine);
    /// the road pieces laid so far, forward and backward
    int piecesLaid() const { return piecesLaid_; }
    /// wall-clock seconds this process spent laying road pieces (profiling)
    static inline double roadAssemblySeconds = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    DEADLINE_METHODS(GameController, engine::Behaviour, DEADLINE_METHOD(GameController, Pause),
                     DEADLINE_METHOD(GameController, Resume), DEADLINE_METHOD(GameController, ActiveSkill),
                     DEADLINE_METHOD(GameController, DeactiveSkill), DEADLINE_METHOD(GameController, SetNextMap),
                     DEADLINE_METHOD(GameController, AddRoadBackward),
                     DEADLINE_METHOD(GameController, BehindDeadLineDamage),
                     DEADLINE_METHOD(GameController, FindResetPosition),
                     DEADLINE_METHOD(GameController, ResetPosition),
                     DEADLINE_METHOD(GameController, ResetPositionDone),
                     DEADLINE_METHOD(GameController, ShowFinish), DEADLINE_METHOD(GameController, ShowRewardKill),
                     DEADLINE_METHOD(GameController, ShowRewardLoot), DEADLINE_METHOD(GameController, ShowRewardTime),
                     DEADLINE_METHOD(GameController, ShowRewardVIP))

    // ---- run endings: rewards and panels ----
    /// the run's base reward in G: loot, level reward, kills and boss
    int TotalRewardG();
    /// the finish panel's timed steps
    void ShowFinish();
    void ShowRewardKill();
    void ShowRewardLoot();
    void ShowRewardTime();
    void ShowRewardVIP();
    /// pops one badge of the finish panel
    void ShowRewardBadge(engine::GameObject* badge);
    /// starts the finish panel's counters
    void UpdateRewardGText();

    // ---- challenge laps (GameControllerChallenge.cpp) ----
    /// Writes the lap into the vehicle's running and best challenge, posts the running
    /// record to the leaderboard and saves; a game over ends the challenge.
    void SaveChallenge();
    /// the leaderboard's answer to the posted log; only logged
    void ShowApiResult(const std::string& content);
    /// the log this lap posted, and the service's answer once one came (the simulator)
    PlayerData::VehicleData::Challenge postedLog;
    bool logPosted = false, apiAnswered = false;
    std::string apiResult;

    // ---- reset ----
    /// receives the scanner's safe position: lifts the vehicle there over 1 s
    void ResetPosition(engine::Vector3 newPosition);
    void ResetPositionDone();

    // ---- hooks of the mechanisms that come with the dead line and spawning ----
    void BehindDeadLineDamage();
    void UpdateBlockingCheckFactor();
    void FindResetPosition();
    void MoveDeadLine();
    void DeployBossIfDue();
    void SpawnZombies();
    void SpawnPacks();
    /// The spawners' ground probe: straight down from y = 10 for 20 m at (x, z), against
    /// the ground and scenery (zombies and bodies are not ground). No allocation.
    bool ProbeGround(float x, float z, engine::RaycastHit& hit) const;

private:
    /// one kind's pack spawner; `kind` is the Supplement::Type
    void SpawnPack(const TemplateRef& templ, int distance, int& counter, int kind);
    /// points the vehicle's pack hooks at this run
    static void LinkPacks();
    /// the profile and record checks a run needs before it may touch anything
    bool CheckCanStart();
    /// ends the run before it starts: `why` goes to the log and startError(), the text of
    /// `key` with its tokens onto the screen
    void Refuse(std::string why, const std::string& key, const std::map<std::string, std::string>& tokens);
    engine::Rigidbody* Body() const;
    engine::VehicleController* Controller() const;
    void Lay(RoadModule* piece, engine::Vector3 at, bool turned, bool forward);
    static void Show(engine::Component* c, bool on);

    std::string startError_;
    std::string gameOverReason_;
    /// the dead line's damage took the last of the health
    bool caughtByDeadLine_ = false;
    int piecesLaid_ = 0;
    /// the run's profile, fixed at creation
    const GameProfile* profile_ = nullptr;
};

} // namespace game
