#pragma once
// The world menu between stages: the one controlling component of the "World" scene.
//
// It owns the menu's modes, each a full-screen panel under `modeList` and a camera under
// `cameras`, both named like the mode; switching cross-fades the panels and switches the
// cameras. At first run it builds, in this order: the panels, the stage map, the
// showroom, the first mode (from the scene flag). It plays the world music, keeps the
// balance display current, drives the hint ring that points at the next useful button,
// and once per installation asks the resolution slider for a suggestion.
//
// Index:  modes and the common part (WorldController.cpp)  ·  the stage map
// (WorldMap.cpp)  ·  the showroom (WorldShowroom.cpp)  ·  the challenge mode
// (WorldChallenge.cpp). All share the fields below.
//
// The object carrying it is tagged "GameController"; stage buttons find it by that tag.

#include "game/data/PlayerData.h"
#include "game/front/CountryFlag.h"
#include "game/online/ChallengeServerData.h"
#include "game/vehicle/Vehicle.h"

#include "engine/anim/DollyPath.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

class DialogModal;
class ResolutionSlider;

class WorldController : public engine::Behaviour {
public:
    using Rect = engine::ui::RectTransform;
    using Button = engine::ui::Button;
    using Text = engine::ui::Text;
    using Image = engine::ui::Image;

    /// in declaration order; a mode's name is also its camera's and its panel's name
    enum class Mode { Main, Campaign, Vehicle, Challenge, Setting };
    static const char* ModeName(Mode m);
    static constexpr Mode kModes[] = {Mode::Main, Mode::Campaign, Mode::Vehicle, Mode::Challenge, Mode::Setting};

    /// showroom references
    struct VechielsScene {
        /// rows named like the attribute types
        engine::Ref<Rect> attributeList;
        /// the unlock panel
        engine::Ref<Rect> unlock;
        engine::Ref<Text> name;
        engine::Ref<Text> skillInfo;
        engine::Ref<Image> skillImage;
        /// the showroom camera's cart on its path
        engine::Ref<engine::DollyCart> dollyCart;
        /// says why the button under the mouse cannot be paid for; optional
        engine::Ref<Text> hoverHint;
    };

    /// stage map references and state
    struct CampaignScene {
        /// its children are the map pages, in campaign order
        engine::Ref<Rect> mapList;
        /// the page on show; -1 before the first selection
        int nowMapIndex = -1;
        /// slides open the first time the Campaign mode is entered
        engine::Ref<engine::GameObject> gate;
        engine::Ref<Button> prevBtn, nextBtn;
    };

    static inline WorldController* Instance = nullptr;

    // ---- scene data ----
    /// every map page and stage button open, whatever the progress (a designer's switch)
    bool showAllMap = false;
    /// the Challenge mode open before the final story stage was finished
    bool showChallenge = false;
    /// one camera object per mode, named like it
    engine::Ref<engine::GameObject> cameras;
    /// the message dialogs, found by child name ("NoG", "ChallengeForbidden")
    engine::Ref<engine::GameObject> dialogModalList;
    /// one full-screen panel per mode, named like it, each with a canvas group
    engine::Ref<engine::GameObject> modeList;
    /// the map previews built at start; holds nothing else
    engine::Ref<engine::GameObject> maps;
    /// the hint ring
    engine::Ref<Image> highLight;
    /// the balance display
    engine::Ref<Text> money;
    /// the Setting panel's resolution slider (with a SliderPreference beside it); asked once
    /// per installation for its suggestion. Optional.
    engine::Ref<ResolutionSlider> resolutionSlider;
    engine::Ref<Button> challengeNewBtn, challengeContinueBtn, challengeNoVehicleBtn;
    engine::Ref<engine::GameObject> leaderboardContent, leaderboardRow, leaderboardSortTabs, selfBestRecord;
    /// the guide character; hears "Clap"
    engine::Ref<engine::Animator> helperAnimator;
    /// shown only after the closing story was seen
    std::vector<engine::Ref<engine::GameObject>> endStoryObjects;
    /// always hidden at start
    std::vector<engine::Ref<engine::GameObject>> debugObjects;
    VechielsScene vechielsScene;
    CampaignScene campaignScene;
    /// where a vehicle on show stands; the showroom builds its vehicles here. Optional.
    engine::Ref<engine::Transform> showroomSpot;

    // ---- modes ----
    Mode mode() const { return _mode; }
    void SetMode(Mode m);
    void ModeMain();
    void ModeCampaign();
    void ModeVehicles();
    void ModeChallenge();
    void ModeSetting();
    void ModeOnChange();

    void InitUI();
    void InitMode();
    /// Points the hint ring at `t` (it follows from 0.5 s on), or parks it off screen for none.
    void HighLight(engine::Transform* t);
    /// the transform the ring follows; null while parked or not there yet
    engine::Transform* highLightTarget() const { return highLightTarget_.get(); }
    void SuggestResolution();

    /// the dialog of that name under dialogModalList, opened; null when there is none
    DialogModal* OpenDialog(const std::string& name);

    // ---- the stage map (WorldMap.cpp) ----
    void InitMap();
    void SelectMap(int index);
    void PrevMap();
    void NextMap();
    /// the showroom vehicle drives off; called by a stage button
    void GameStart();
    /// pages of the map list, in order
    std::vector<Rect*> MapPages() const;

    // ---- the showroom (WorldShowroom.cpp) ----
    void InitVehicles();
    void SelectVehicle(const std::string& name, bool sound);
    /// G for the next level of an owned vehicle's attribute; 64-bit, so that a modded
    /// vehicle's huge price is refused rather than wrapped
    static int64_t UpgradeCost(const Vehicle& vehicle, Vehicle::AttributeType type);
    /// buys one level of the attribute of the row `view`
    void Upgrade(engine::Transform* view);
    void UnlockVehicle();
    void Paint();
    void PrevVehicle();
    void NextVehicle();
    /// the showroom drag area's drag: turns the camera around the platform
    void DragDollyCart(engine::ui::PointerEventData* data);
    /// the drag area's mouse wheel: one vehicle per step
    void ScrollVehicles(engine::ui::PointerEventData* data);
    /// the vehicle on show; null when there is none
    Vehicle* ShownVehicle() const;
    /// the first vehicle of the showroom, else of the roster; null when there is none
    const Vehicle* FirstShowroomVehicle() const;
    /// the vehicle instances of the showroom, in order
    std::vector<engine::Ref<Vehicle>> vehicles;
    int vehicleIndex = -1;
    /// the player's record of the vehicle on show; null when it is not owned
    PlayerData::VehicleData* vehicleData = nullptr;

    // ---- the challenge mode (WorldChallenge.cpp) ----
    /// the Challenge mode's opening check; false (and the dialog shown) while it is closed
    bool ChallengeOpenCheck();

    // ---- the leaderboard (WorldLeaderboard.cpp) ----
    /// flags for the rows; optional
    std::shared_ptr<const CountryFlag> countryFlag;
    /// the leaderboard request in flight, if any
    engine::CoroutineHandle apiRequest;
    /// the last leaderboard received; sorting re-orders it
    ChallengeServerDataSet challengeServerDataSet;
    /// shown instead of "Loading" once a request failed; optional
    engine::Ref<engine::GameObject> leaderboardOffline;
    /// the name of the vehicle whose board is on show; optional
    engine::Ref<Text> leaderboardVehicleName;
    /// asks before a new challenge replaces the running one; optional
    engine::Ref<engine::GameObject> challengeConfirmNew;
    void InitLeaderboard();
    void LoadLeaderboard();
    void ChallengeDataOnComplete(const std::string& content);
    void SaveLeaderboardSort(const std::string& name);
    void SortLeaderboardByPreference();
    void UpdateSelfBestRecord();
    /// the board of the previous or next vehicle of the showroom
    void ChallengePrevVehicle();
    void ChallengeNextVehicle();
    /// the confirmation behind "AskNew", and its way back
    void AskNewChallenge();
    void CancelNewChallenge();
    /// the stored sort column, "Distance" when none
    static std::string LeaderboardSorting();
    /// the columns of an entry or best record as shown: "Distance", "Speed", "Kill", "Loot"
    struct Columns {
        std::string distance, speed, kill, loot;
    };
    static Columns FormatColumns(float meter, float seconds, int kills, int loot);
    /// re-orders entries by a sort column, descending and stable; any other key keeps the order
    static void SortEntries(std::vector<ChallengeServerData>& entries, const std::string& key);
    /// the rank text's size: the larger of 18 and the template's size - 4 r - 4
    static int RankFontSize(int templateSize, int rank);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    DEADLINE_METHODS(WorldController, engine::Behaviour, DEADLINE_METHOD(WorldController, ModeMain),
                     DEADLINE_METHOD(WorldController, ModeCampaign), DEADLINE_METHOD(WorldController, ModeVehicles),
                     DEADLINE_METHOD(WorldController, ModeChallenge), DEADLINE_METHOD(WorldController, ModeSetting),
                     DEADLINE_METHOD(WorldController, ModeOnChange), DEADLINE_METHOD(WorldController, PrevMap),
                     DEADLINE_METHOD(WorldController, NextMap), DEADLINE_METHOD(WorldController, GameStart),
                     DEADLINE_METHOD(WorldController, SuggestResolution),
                     DEADLINE_METHOD(WorldController, LoadLeaderboard),
                     DEADLINE_METHOD(WorldController, SaveLeaderboardSort),
                     DEADLINE_METHOD(WorldController, SortLeaderboardByPreference),
                     DEADLINE_METHOD(WorldController, ChallengePrevVehicle),
                     DEADLINE_METHOD(WorldController, ChallengeNextVehicle),
                     DEADLINE_METHOD(WorldController, AskNewChallenge),
                     DEADLINE_METHOD(WorldController, CancelNewChallenge),
                     DEADLINE_METHOD(WorldController, Upgrade), DEADLINE_METHOD(WorldController, UnlockVehicle),
                     DEADLINE_METHOD(WorldController, Paint), DEADLINE_METHOD(WorldController, PrevVehicle),
                     DEADLINE_METHOD(WorldController, NextVehicle), DEADLINE_METHOD(WorldController, DragDollyCart),
                     DEADLINE_METHOD(WorldController, ScrollVehicles))

private:
    void UpdateAttributeView(engine::Transform* view);
    /// greys the unlock and upgrade buttons the balance cannot pay for
    void UpdateAffordability();
    /// the hover hint for the unlock or upgrade button under the mouse
    void UpdateHoverHint();
    void UpdateChallengeLeaderboard();
    engine::Coroutine WatchLeaderboard(engine::CoroutineHandle request);
    void ChallengeVehicleStep(int step);
    void MainHint();
    void UpgradeHint();
    void OpenGate();
    /// the ring reached its target (the end of its zero-length move)
    void RingArrived(engine::Transform* t);

    Mode _mode = Mode::Main;
    engine::CoroutineHandle leaderboardWatch_;
    bool leaderboardAnswered_ = false;
    engine::Ref<engine::Transform> highLightTarget_;
};

} // namespace game
