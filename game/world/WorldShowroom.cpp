// The showroom: every vehicle of the roster stands on the same spot, one at a time, while
// the camera circles it on a dolly path the player drags. Owned vehicles are upgraded
// attribute by attribute and painted; others show their unlock price.

#include "game/world/WorldController.h"

#include "game/audio/AudioBox.h"
#include "game/vehicle/Skill.h"

#include "engine/anim/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Localization.h"
#include "engine/ui/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

namespace {

std::string Money(int64_t g) { return ui::FormatNumber(g, "n0") + " G"; }

// Falls back to the key, so a text without a translation shows its key and not a blank.
std::string Translated(const std::string& key) {
    auto t = ui::Localization::Get().Get(key);
    return t ? *t : key;
}

// An attribute that is not listed counts as level 0. The first entry of a type decides, and that
// is also the one Upgrade raises.
int LevelIn(const std::vector<VehicleAttributeValue>& list, VehicleAttributeType type) {
    for (const auto& a : list)
        if (a.type == type) return a.value;
    return 0;
}

// Points into the player's own list, so changes made through it are saved with the player. Null
// means not owned. Look the record up again after adding to the list and do not keep the old
// pointer.
PlayerData::VehicleData* OwnedRecord(const std::string& name) {
    for (PlayerData::VehicleData& v : Data::Player().vehicleList)
        if (v.name == name) return &v;
    return nullptr;
}

// A new record starts from the attribute levels the vehicle itself carries and the first paint.
PlayerData::VehicleData NewRecord(const Vehicle& v) {
    PlayerData::VehicleData r;
    r.name = v.gameObject()->name;
    r.attributeList = v.nowAttributeList;
    r.paint = 0;
    return r;
}

ui::Text* TextAt(Transform* t, const char* path) {
    Transform* c = t ? t->Find(path) : nullptr;
    return c ? c->GetComponent<ui::Text>() : nullptr;
}

// Draws a level as the bar's right anchor on a scale of ten: level 4 ends at 0.4 of the width, and
// anything above 10 is held at the full width.
void SetRight(Transform* row, const char* path, float level) {
    Transform* bar = row->Find(path);
    auto* rt = bar ? bar->GetComponent<ui::RectTransform>() : nullptr;
    if (rt) rt->SetAnchorMax({std::clamp(level / 10.0f, 0.0f, 1.0f), 1});
}

/// a button the balance cannot pay for looks spent, yet still answers with the dialog
void Greyed(ui::Button* b, bool affordable) {
    if (!b) return;
    ui::Graphic* g = b->targetGraphic ? b->targetGraphic.get() : b->GetComponent<ui::Graphic>();
    if (g) g->color.a = affordable ? 1.0f : 0.45f;
}

} // namespace

// Null covers both nothing selected, where the index is -1, and a slot whose vehicle is gone.
Vehicle* WorldController::ShownVehicle() const {
    if (vehicleIndex < 0 || vehicleIndex >= static_cast<int>(vehicles.size())) return nullptr;
    return vehicles[static_cast<size_t>(vehicleIndex)].get();
}

void WorldController::InitVehicles() {
    // The index, the record pointer and the list belong together, so all three are reset before
    // the first early return. Without a spot the showroom is left empty with nothing selected.
    vehicles.clear();
    vehicleIndex = -1;
    vehicleData = nullptr;
    Transform* spot = showroomSpot.get();
    if (!spot) return;
    std::vector<Vehicle*> templates = Resources::LoadAll<Vehicle>("Vehicles");
    // Cheapest first, and this is also the order in which the player pages. Equal prices keep the
    // order in which they were loaded.
    std::stable_sort(templates.begin(), templates.end(),
                     [](const Vehicle* a, const Vehicle* b) { return a->unlockCost < b->unlockCost; });
    PlayerData& player = Data::Player();
    for (Vehicle* templ : templates) {
        const std::string name = templ->gameObject()->name;
        GameObject* g = Instantiate(templ->gameObject(), spot->position(), spot->rotation(), spot);
        // stands still on show until a stage start sends it off
        if (auto* c = g->GetComponentInChildren<VehicleController>())
            if (Rigidbody* rb = c->rigidbody()) rb->SetIsKinematic(true);
        // The copy gets the template's exact name back, because selection, ownership and the saved
        // record all find a vehicle by name.
        g->name = name;
        g->SetActive(false);
        Vehicle* v = g->GetComponent<Vehicle>();
        // Added even when the component is missing, so each template keeps its slot. That is why
        // readers of the list test every entry for null.
        vehicles.emplace_back(v);
        // a fresh record is given the vehicle it names, ready to drive
        if (v && player.vehicleList.empty() && name == player.vehicle) {
            // Happens only while the player owns nothing. The record added here makes the list
            // non-empty, so no second vehicle is given.
            player.vehicleList.push_back(NewRecord(*v));
            player.Save();
            v->ApplyModule();
        }
    }
    std::string shown = player.vehicle;
    auto known = [this](const std::string& n) {
        return std::any_of(vehicles.begin(), vehicles.end(),
                           [&](const Ref<Vehicle>& v) { return v && v->gameObject()->name == n; });
    };
    if (!vehicles.empty() && !known(shown)) {
        // a record from another build or a removed mod: show something the player can drive
        std::string fallback;
        // Takes the first owned vehicle that exists in this roster. If there is none, the next
        // step tries Golf and then the cheapest.
        for (const auto& r : player.vehicleList)
            if (fallback.empty() && known(r.name)) fallback = r.name;
        if (fallback.empty()) fallback = known("Golf") ? "Golf" : vehicles.front()->gameObject()->name;
        Log::Warning("Showroom: no vehicle \"{}\"; showing \"{}\"", shown, fallback);
        shown = fallback;
    }
    SelectVehicle(shown, false);
}

void WorldController::SelectVehicle(const std::string& name, bool sound) {
    // An unknown name returns before anything is changed, so the previous vehicle stays on show.
    int found = -1;
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (vehicles[i] && vehicles[i]->gameObject()->name == name) found = static_cast<int>(i);
    if (found < 0) return;
    HighLight(nullptr);
    // Set before the views are refreshed, because they ask ShownVehicle, which goes by this index.
    vehicleIndex = found;
    // All vehicles share one spot, so switching the others off in the same pass keeps them from
    // standing inside each other.
    for (size_t i = 0; i < vehicles.size(); ++i)
        if (vehicles[i]) vehicles[i]->gameObject()->SetActive(static_cast<int>(i) == found);
    Vehicle* v = vehicles[static_cast<size_t>(found)].get();
    if (sound)
        if (auto* c = v->GetComponentInChildren<VehicleController>()) c->throttleInput = 1;
    // Null for a vehicle the player does not own, and the panels below branch on that.
    vehicleData = OwnedRecord(name);
    // Only an owned vehicle becomes the player's current one; looking at a locked one leaves the
    // record alone. The name test spares a save when nothing changes.
    if (vehicleData && Data::Player().vehicle != name) {
        Data::Player().vehicle = name;
        Data::Player().Save();
    }
    if (Rect* unlock = vechielsScene.unlock.get()) {
        unlock->gameObject()->SetActive(!vehicleData);
        if (!vehicleData)
            if (Text* cost = TextAt(unlock->transform(), "Button/Cost")) cost->text = Money(v->unlockCost);
    }
    if (Text* label = vechielsScene.name.get()) {
        // The label is written afresh, so a star from before is replaced and not doubled.
        label->text = Translated("VehicleName" + name);
        if (v->IsMax()) label->text += " ★";
    }
    if (Text* info = vechielsScene.skillInfo.get()) info->text = Translated("VehicleInfo" + name);
    if (Image* icon = vechielsScene.skillImage.get()) {
        Skill* skill = v->_skill.get();
        icon->sprite = skill ? skill->icon : ui::Sprite{};
        icon->SetEnabled(skill && !skill->icon.empty());
    }
    if (Rect* list = vechielsScene.attributeList.get())
        for (int i = 0; i < list->transform()->childCount(); ++i) UpdateAttributeView(list->transform()->GetChild(i));
    UpdateAffordability();
}

void WorldController::UpdateAttributeView(Transform* view) {
    Vehicle* v = ShownVehicle();
    if (!v || !view) return;
    // The row's object name says which attribute it shows; rows with other names are left
    // untouched.
    auto type = VehicleAttributeFromName(view->gameObject()->name);
    if (!type) return;
    const int max = LevelIn(v->maxAttributeList, *type);
    // A vehicle not owned shows the levels it comes with, an owned one those in the player's
    // record. With a maximum of 8 and a saved level of 5, the bars end at 0.8 and 0.5 and the
    // button carries the price from level 5.
    int shown = LevelIn(v->nowAttributeList, *type);
    if (vehicleData) {
        shown = LevelIn(vehicleData->attributeList, *type);
        const bool more = shown < max;
        if (Text* cost = TextAt(view, "UpgradeBtn/Cost")) cost->text = more ? Money(UpgradeCost(*v, *type)) : Translated("MAX");
        if (Transform* label = view->Find("UpgradeBtn/Text")) label->gameObject()->SetActive(more);
        if (Transform* btn = view->Find("UpgradeBtn"))
            if (auto* b = btn->GetComponent<ui::Button>()) b->interactable = more;
    }
    if (Transform* btn = view->Find("UpgradeBtn")) btn->gameObject()->SetActive(vehicleData != nullptr);
    SetRight(view, "Bar/Max", static_cast<float>(max));
    SetRight(view, "Bar/Now", static_cast<float>(shown));
}

// Changes only how the buttons look. It has to run after each change of balance or vehicle, as
// SelectVehicle and Upgrade do.
void WorldController::UpdateAffordability() {
    Vehicle* v = ShownVehicle();
    if (!v) return;
    const int64_t money = Data::Player().money;
    if (!vehicleData) {
        if (Rect* unlock = vechielsScene.unlock.get())
            if (Transform* b = unlock->transform()->Find("Button")) Greyed(b->GetComponent<ui::Button>(), money >= v->unlockCost);
        return;
    }
    Rect* list = vechielsScene.attributeList.get();
    for (int i = 0; list && i < list->transform()->childCount(); ++i) {
        Transform* row = list->transform()->GetChild(i);
        auto type = VehicleAttributeFromName(row->gameObject()->name);
        Transform* b = row->Find("UpgradeBtn");
        if (!type || !b) continue;
        Greyed(b->GetComponent<ui::Button>(), money >= UpgradeCost(*v, *type));
    }
}

void WorldController::UpdateHoverHint() {
    Text* hint = vechielsScene.hoverHint.get();
    Vehicle* v = ShownVehicle();
    if (!hint || !v) return;
    // -1 means that no priced button is under the pointer, which keeps it apart from a price of 0.
    int64_t price = -1;
    auto hovered = [](Transform* t) {
        auto* b = t ? t->GetComponent<ui::Button>() : nullptr;
        return b && b->gameObject()->activeInHierarchy() && b->isHovered();
    };
    if (!vehicleData) {
        if (Rect* unlock = vechielsScene.unlock.get(); unlock && hovered(unlock->transform()->Find("Button")))
            price = v->unlockCost;
    } else if (Rect* list = vechielsScene.attributeList.get()) {
        for (int i = 0; i < list->transform()->childCount(); ++i) {
            Transform* row = list->transform()->GetChild(i);
            auto type = VehicleAttributeFromName(row->gameObject()->name);
            Transform* b = row->Find("UpgradeBtn");
            // An attribute at its maximum has its button turned off, so it names no price and
            // gives no hint.
            if (type && hovered(b) && b->GetComponent<ui::Button>()->interactable) price = UpgradeCost(*v, *type);
        }
    }
    // With a price of 1500 and a balance of 1200 the hint asks for 300. If the balance covers the
    // price, or nothing is hovered, the text is cleared.
    const int64_t missing = price - Data::Player().money;
    if (price < 0 || missing <= 0) {
        hint->text.clear();
        return;
    }
    std::string text = Translated("Showroom/NeedMore");
    const std::string token = "{G}";
    // Replaces the first token only; a translation without one is shown as it is.
    if (auto at = text.find(token); at != std::string::npos) text.replace(at, token.size(), Money(missing));
    hint->text = text;
}

// Takes the level from the player's record and not from the vehicle on show, so the price follows
// each saved upgrade. Without a record it is the price at level 0.
int64_t WorldController::UpgradeCost(const Vehicle& vehicle, Vehicle::AttributeType type) {
    const PlayerData::VehicleData* record = OwnedRecord(vehicle.gameObject()->name);
    return vehicle.UpgradePrice(record ? LevelIn(record->attributeList, type) : 0);
}

void WorldController::Upgrade(Transform* view) {
    HighLight(nullptr);
    Vehicle* v = ShownVehicle();
    if (!v || !view) return;
    if (!vehicleData) {
        Log::Error("Not yet own {}", v->gameObject()->name);
        return;
    }
    auto type = VehicleAttributeFromName(view->gameObject()->name);
    if (!type) return;
    // Worked out before the level is raised, because UpgradeCost reads the very level that changes
    // below.
    const int64_t price = UpgradeCost(*v, *type);
    PlayerData& player = Data::Player();
    if (player.money < price) {
        AudioBox::Play("ui/error");
        OpenDialog("NoG");
        return;
    }
    AudioBox::Play("ui/click");
    bool raised = false;
    for (auto& a : vehicleData->attributeList)
        if (a.type == *type && !raised) {
            ++a.value;
            raised = true;
        }
    // An attribute missing from the record stood for level 0, so its first upgrade enters it at
    // level 1.
    if (!raised) vehicleData->attributeList.push_back({*type, 1});
    // The difference is taken in 64 bits and then narrowed. The balance was checked against the
    // price above, so paying cannot push it below zero.
    player.money = static_cast<int32_t>(player.money - price);
    ++player.upgradeCount;
    player.Save();
    v->ApplyModule();
    AudioBox::Play("ui/upgrade_vehicle/0");
    Transform* vt = v->transform();
    // Asked only after the new level is stored and applied. The star is appended by hand because
    // the label is not rebuilt here as it is in SelectVehicle.
    if (v->IsMax()) {
        AudioBox::Play("ui/upgrade_vehicle/1");
        if (Text* label = vechielsScene.name.get()) {
            Tween::Scale(label->transform(), 1, 1)->From(Vector3::one() * 5)->SetEase(Ease::OutElastic);
            label->text += " ★";
        }
        Tween::Scale(vt, 1, 0.5f)->From(Vector3::one() * 1.5f)->SetEase(Ease::OutElastic);
    } else {
        Tween::Scale(vt, 1, 0.5f)->From(Vector3::one() * 1.1f)->SetEase(Ease::OutElastic);
    }
    if (Animator* a = helperAnimator.get()) a->SetTrigger("Clap");
    // Only this row's level has changed, but the balance fell for all of them, so the
    // affordability of the whole list is worked out again.
    UpdateAttributeView(view);
    UpdateAffordability();
}

void WorldController::UnlockVehicle() {
    Vehicle* v = ShownVehicle();
    if (!v) return;
    AudioBox::Play("ui/click");
    PlayerData& player = Data::Player();
    // A vehicle already owned leaves here, so a repeated press neither charges again nor adds a
    // second record.
    if (OwnedRecord(v->gameObject()->name)) return;
    if (player.money < v->unlockCost) {
        AudioBox::Play("ui/error");
        OpenDialog("NoG");
        return;
    }
    Tween::Scale(v->transform(), 1, 0.5f)->From(Vector3::one() * 1.5f)->SetEase(Ease::OutElastic);
    AudioBox::Play("ui/unlock_vehicle");
    player.money -= v->unlockCost;
    // The record must be in the list before SelectVehicle runs, since that looks ownership up
    // again, sets vehicleData and hides the unlock panel.
    player.vehicleList.push_back(NewRecord(*v));
    player.vehicle = v->gameObject()->name;
    player.Save();
    // a bare car after paying for it looks broken: its modules show at once
    v->ApplyModule();
    SelectVehicle(player.vehicle, true);
    if (Animator* a = helperAnimator.get()) a->SetTrigger("Clap");
}

void WorldController::Paint() {
    Vehicle* v = ShownVehicle();
    if (!v || v->paintMaterials.empty()) return;
    int current = 0;
    MeshRenderer* first = nullptr;
    // The first mesh that exists stands for the whole vehicle, as all meshes are painted alike
    // below.
    for (auto& m : v->meshs)
        if (!first && m) first = m.get();
    if (first && first->sharedMaterial()) {
        std::string name = first->sharedMaterial()->name;
        static constexpr std::string_view kInstance = " (Instance)";
        // A material copied for one renderer carries this suffix, so \"Red (Instance)\" has to be
        // cut to \"Red\" before it can match a paint.
        if (name.size() >= kInstance.size() && name.ends_with(kInstance)) name.resize(name.size() - kInstance.size());
        for (size_t i = 0; i < v->paintMaterials.size(); ++i)
            if (v->paintMaterials[i] && v->paintMaterials[i]->name == name) {
                current = static_cast<int>(i);
                break;
            }
    }
    AudioBox::Play("ui/paint");
    // Wraps after the last paint: with three paints, 2 is followed by 0. If no paint matched,
    // current is 0 and the next is 1, or 0 when there is only one.
    const int next = current + 1 >= static_cast<int>(v->paintMaterials.size()) ? 0 : current + 1;
    for (auto& m : v->meshs)
        if (m) m->SetSharedMaterial(v->paintMaterials[static_cast<size_t>(next)]);
    // A vehicle not owned changes colour on show only; without a record there is nowhere to keep
    // the choice.
    if (vehicleData) {
        vehicleData->paint = next;
        Data::Player().Save();
    }
}

void WorldController::PrevVehicle() {
    if (vehicles.empty()) return;
    // Below 1 covers both the first vehicle and no selection at all, and either goes to the last
    // one.
    const int target = vehicleIndex < 1 ? static_cast<int>(vehicles.size()) - 1 : vehicleIndex - 1;
    if (Vehicle* v = vehicles[static_cast<size_t>(target)].get()) SelectVehicle(v->gameObject()->name, true);
}

void WorldController::NextVehicle() {
    if (vehicles.empty()) return;
    const int target = vehicleIndex + 1 >= static_cast<int>(vehicles.size()) ? 0 : vehicleIndex + 1;
    if (Vehicle* v = vehicles[static_cast<size_t>(target)].get()) SelectVehicle(v->gameObject()->name, true);
}

void WorldController::DragDollyCart(ui::PointerEventData* data) {
    DollyCart* cart = vechielsScene.dollyCart.get();
    if (!cart || !data) return;
    const float dx = data->delta.x;
    // A drag of 100 moves the cart by 2 along its path.
    cart->SetCartPosition(cart->position + dx / 50);
    // The cart keeps its pace and takes only the direction of the drag, so it goes on circling the
    // way the player pushed it. A drag without sideways movement counts as positive.
    cart->speed = dx < 0 ? -std::abs(cart->speed) : std::abs(cart->speed);
}

void WorldController::ScrollVehicles(ui::PointerEventData* data) {
    if (!data) return;
    // turned away from the player it goes back, like a list scrolling up
    if (data->scrollDelta.y > 0) PrevVehicle();
    else if (data->scrollDelta.y < 0) NextVehicle();
}

const Vehicle* WorldController::FirstShowroomVehicle() const {
    for (const auto& v : vehicles)
        if (v) return v.get();
    // With no vehicle standing in the showroom, the answer comes from the templates, sorted as
    // InitVehicles sorts them, so both ways lead to the cheapest. What is returned here is a
    // template and not a vehicle in the scene.
    auto roster = Resources::LoadAll<Vehicle>("Vehicles");
    std::stable_sort(roster.begin(), roster.end(),
                     [](const Vehicle* a, const Vehicle* b) { return a->unlockCost < b->unlockCost; });
    return roster.empty() ? nullptr : roster.front();
}

} // namespace game
