/*
 * Switches the world menu between its modes and runs what they share: panels, cameras, balance
 * display and hint ring. Start prepares the panels, the map and the vehicles before InitMode
 * enters the first mode, because the mode methods already select a map page or a vehicle. A mode
 * method calls SetMode first and clears the ring with HighLight before a hint may aim it again.
 * After that FixedUpdate keeps the ring on its target, and Update serves the hover hint and lets
 * the showroom throttle fade.
 */
#include "game/world/WorldController.h"

#include "game/audio/AudioBox.h"
#include "game/audio/AudioImpact.h"
#include "game/data/SliderPreference.h"
#include "game/front/DialogModal.h"
#include "game/front/ResolutionSlider.h"
#include "game/front/SceneLoader.h"
#include "game/world/StageButton.h"

#include "engine/anim/Tween.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/NumberFormat.h"

namespace game {

using namespace engine;
using engine::ui::CanvasGroup;

namespace {
constexpr float kFade = 0.25f;

CanvasGroup* GroupOf(Transform* t) { return t ? t->GetComponent<CanvasGroup>() : nullptr; }

// Drops the group's earlier fade first, as two tweens would otherwise write the same alpha.
// SetMode relies on this: the chosen panel gets the fade to 0 along with the others, and its fade
// to 1 then replaces that one. The group must not be null.
void FadeGroup(CanvasGroup* g, float to, float duration, float delay = 0) {
    Tween::Kill(g);
    auto tw = Tween::To<float>(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration);
    if (delay > 0) tw->SetDelay(delay);
}
} // namespace

const char* WorldController::ModeName(Mode m) {
    switch (m) {
    case Mode::Main: return "Main";
    case Mode::Campaign: return "Campaign";
    case Mode::Vehicle: return "Vehicle";
    case Mode::Challenge: return "Challenge";
    case Mode::Setting: return "Setting";
    }
    return "Main";
}

void WorldController::Awake() {
    Instance = this;
    Time::timeScale = 1;
}

void WorldController::OnDestroy() {
    // Another controller may already have put itself into Instance in its own Awake; clearing it
    // then would lose the live one.
    if (Instance == this) Instance = nullptr;
}

void WorldController::Start() {
    InitUI();
    InitMap();
    InitVehicles();
    InitMode();
    AudioImpact::muteAll = true;
    AudioOption music;
    music.loop = true;
    music.solo = AudioOption::Solo::Force;
    music.fadeIn = 1;
    AudioBox::Play("music/world", music);
    if (PlayerPrefs::GetInt("SuggestResolution", 0) == 0) Invoke("SuggestResolution", 2);
    const bool storyEndDone = Data::Player().storyEndDone;
    for (auto& g : endStoryObjects)
        if (g) g->SetActive(storyEndDone);
    for (auto& g : debugObjects)
        if (g) g->SetActive(false);
}

void WorldController::InitUI() {
    if (GameObject* list = modeList.get()) {
        Transform* t = list->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            Transform* panel = t->GetChild(i);
            if (auto* rt = panel->GetComponent<Rect>()) {
                rt->SetOffsetMin({0, 0});
                rt->SetOffsetMax({0, 0});
            }
            if (CanvasGroup* g = GroupOf(panel)) g->SetAlpha(0);
        }
    }
    // the page of the current stage is the one visible from the start
    const std::string& nowMap = Data::Player().nowMap;
    // Pages are matched through the stage names of their entries. If no entry carries nowMap,
    // every page that has a canvas group is left at alpha 0 here.
    for (Rect* page : MapPages()) {
        bool holds = false;
        if (Transform* list = page->transform()->Find("List"))
            for (int i = 0; i < list->childCount() && !holds; ++i)
                if (const GameProfile* p = EntryProfile(list->GetChild(i))) holds = p->name == nowMap;
        if (CanvasGroup* g = GroupOf(page->transform())) g->SetAlpha(holds ? 1.0f : 0.0f);
    }
}

void WorldController::InitMode() {
    // Any flag other than these two, an empty one included, leads to the main mode.
    if (SceneLoader::flag == "Campaign") ModeCampaign();
    else if (SceneLoader::flag == "Vehicles") ModeVehicles();
    else ModeMain();
}

void WorldController::SetMode(Mode m) {
    _mode = m;
    const std::string name = ModeName(m);
    if (GameObject* c = cameras.get()) {
        Transform* t = c->transform();
        // Every camera goes off before the mode's own comes on, so two modes never render
        // together; a mode without a camera of its name leaves them all off.
        for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(false);
        if (Transform* own = t->Find(name)) own->gameObject()->SetActive(true);
    }
    GameObject* list = modeList.get();
    if (!list) return;
    Transform* t = list->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        CanvasGroup* g = GroupOf(t->GetChild(i));
        if (!g) continue;
        FadeGroup(g, 0, kFade);
        // Input is cut at once rather than at the end of the fade, so a press during that quarter
        // second cannot reach the panel being left.
        g->interactable = false;
        g->blocksRaycasts = false;
    }
    if (CanvasGroup* g = GroupOf(t->Find(name))) {
        // The delay equals the fade-out time: the old panel reaches 0 at 0.25 s, and the new one
        // rises from there to 1 at 0.5 s. It accepts input from the start, before it can be seen.
        FadeGroup(g, 1, kFade, kFade);
        g->interactable = true;
        g->blocksRaycasts = true;
    }
}

void WorldController::ModeMain() {
    SetMode(Mode::Main);
    HighLight(nullptr);
    // The showroom may have been left on some other vehicle, so the player's chosen one is put
    // back on show, without the sound.
    SelectVehicle(Data::Player().vehicle, false);
    MainHint();
}

void WorldController::ModeCampaign() {
    SetMode(Mode::Campaign);
    HighLight(nullptr);
    SelectVehicle(Data::Player().vehicle, false);
    OpenGate();
    SelectMap(campaignScene.nowMapIndex);
}

void WorldController::ModeVehicles() {
    SetMode(Mode::Vehicle);
    if (DollyCart* cart = vechielsScene.dollyCart.get()) cart->SetCartPosition(4);
    HighLight(nullptr);
    // the balance may have changed in another mode (a badge reward)
    UpdateAffordability();
    UpgradeHint();
}

void WorldController::ModeChallenge() {
    SetMode(Mode::Challenge);
    HighLight(nullptr);
    // A refused check leaves Challenge as the current mode with its camera on; only the
    // leaderboard is neither set up nor requested.
    if (!ChallengeOpenCheck()) return;
    InitLeaderboard();
    Invoke("LoadLeaderboard", 0.5f);
}

void WorldController::ModeSetting() {
    SetMode(Mode::Setting);
    HighLight(nullptr);
}

void WorldController::ModeOnChange() { HighLight(nullptr); }

void WorldController::MainHint() {
    const PlayerData& p = Data::Player();
    Transform* list = modeList ? modeList->transform() : nullptr;
    auto point = [&](const char* path) {
        Transform* t = list ? list->Find(path) : nullptr;
        if (!t) Log::Warning("World menu: no hint target \"{}\"", path);
        HighLight(t);
    };
    // At most one button is hinted and the first match wins: with a single map record the ring
    // goes to Campaign even if the balance already covers an upgrade.
    const Vehicle* first = FirstShowroomVehicle();
    if (p.mapList.size() == 1) point("Main/Buttons/Campaign");
    else if (p.upgradeCount == 0 && first && p.money >= first->upgradeCost) point("Main/Buttons/Vehicle");
    else if (p.challengeCount == 0 && p.storyEndDone) point("Main/Buttons/Challenge");
}

void WorldController::UpgradeHint() {
    const PlayerData& p = Data::Player();
    const Vehicle* first = FirstShowroomVehicle();
    // Repeats the upgrade test of MainHint, so a player led to the Vehicle button finds the ring
    // again on the upgrade button of the Weapon row.
    if (p.upgradeCount != 0 || !first || p.money < first->upgradeCost) return;
    Transform* rows = vechielsScene.attributeList ? vechielsScene.attributeList->transform() : nullptr;
    if (Transform* t = rows ? rows->Find("Weapon/UpgradeBtn") : nullptr) HighLight(t);
}

void WorldController::OpenGate() {
    GameObject* g = campaignScene.gate.get();
    if (!g) return;
    Transform* t = g->transform();
    // only a closed gate opens; it stays open for the rest of the visit
    if (t->localPosition().x != 0) return;
    // The two moves run one after the other: the slide to 7 takes 3.2 s, then the second starts
    // and springs on to 7.2, ending at 4.5 s. The x left behind is what the test above reads on
    // the next entry.
    Tween::LocalMoveX(t, 7, 3.2f)->SetEase(Ease::InSine);
    Tween::LocalMoveX(t, 7.2f, 1.3f)->SetEase(Ease::OutElastic)->SetDelay(3.2f);
    AudioOption at;
    at.point = t->position();
    AudioBox::Play("effect/gate_move", at);
}

void WorldController::HighLight(Transform* t) {
    Image* ring = highLight.get();
    highLightTarget_ = nullptr;
    if (!ring) return;
    Transform* rt = ring->transform();
    // The ring's tweens hang on two objects, the fade on the image and the scale and move on its
    // transform, so both are killed. A move left over from an earlier call would still report its
    // old target to RingArrived.
    Tween::Kill(ring);
    Tween::Kill(rt);
    const float h = static_cast<float>(Screen::height());
    // With a screen height of 1080 the ring waits at (-1080, -1080), and it stays there through
    // the half second before it jumps to a target.
    rt->SetPosition({-h, -h, 0});
    if (!t) return;
    Tween::Scale(rt, 4.0f, 1)->From(Vector3::one())->SetEase(Ease::OutCubic)->SetLoops(-1)->SetDelay(0.5f);
    Tween::ToAlpha(ring, [ring] { return ring->color; }, [ring](Color c) { ring->color = c; }, 0.0f, 1)
        ->From(1.0f)
        ->SetEase(Ease::OutCubic)
        ->SetLoops(-1)
        ->SetDelay(0.5f);
    Ref<Transform> target(t);
    // The move has no length and serves as a timer. highLightTarget_ is set only when it
    // completes, so FixedUpdate cannot pull the parked ring in early. The target is held by
    // reference because the control may be destroyed during the wait.
    Tween::Move(rt, t->position(), 0)->SetDelay(0.5f)->OnComplete([this, target] {
        if (Transform* tt = target.get()) RingArrived(tt);
    });
}

void WorldController::RingArrived(Transform* t) {
    highLightTarget_ = t;
    if (Image* ring = highLight.get()) ring->transform()->SetPosition(t->position());
}

void WorldController::FixedUpdate() {
    // Read afresh at each fixed step, so code that changes the balance, such as a badge reward,
    // need not tell the display.
    if (Text* m = money.get()) m->text = ui::FormatNumber(static_cast<int64_t>(Data::Player().money), "n0");
    // follows a moving control
    if (Transform* t = highLightTarget_.get(); t && highLight) highLight->transform()->SetPosition(t->position());
}

void WorldController::Update() {
    if (_mode == Mode::Vehicle) UpdateHoverHint();
    if (vehicleIndex < 0 || vehicleIndex >= static_cast<int>(vehicles.size())) return;
    Vehicle* v = vehicles[static_cast<size_t>(vehicleIndex)].get();
    VehicleController* c = v ? v->GetComponentInChildren<VehicleController>() : nullptr;
    // The fade takes 2 per second: full throttle is gone after half a second, and a frame of 0.02
    // s lowers it from 1 to 0.96. A body that is not kinematic keeps its throttle.
    Rigidbody* rb = c ? c->rigidbody() : nullptr;
    // a showroom spin fades out; a vehicle sent off to a stage keeps full throttle
    if (rb && rb->isKinematic()) c->throttleInput = std::max(0.0f, c->throttleInput - 2 * Time::deltaTime);
}

void WorldController::SuggestResolution() {
    // Recorded before the slider is looked up, so a menu without one also counts as asked and the
    // delayed call is not set up again on the next visit.
    PlayerPrefs::SetInt("SuggestResolution", 1);
    ResolutionSlider* slider = resolutionSlider.get();
    if (!slider) return;
    slider->SuggestResolution();
    if (auto* pref = slider->GetComponent<SliderPreference>()) pref->Save();
}

DialogModal* WorldController::OpenDialog(const std::string& name) {
    Transform* t = dialogModalList ? dialogModalList->transform()->Find(name) : nullptr;
    DialogModal* d = t ? t->GetComponent<DialogModal>() : nullptr;
    if (!d) {
        Log::Warning("World menu: no dialog \"{}\"", name);
        return nullptr;
    }
    d->Open();
    return d;
}

} // namespace game
