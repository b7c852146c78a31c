/*
 * Lines up a copy of every vehicle template by unlock cost and moves the camera along the row to
 * the one in view. Start builds the row; each change of view goes through UpdateView, which looks
 * up the player's record for that vehicle and redraws the panels and attribute rows from it. That
 * record pointer is the shared state: null means not owned, which shows the unlock panel and
 * blocks upgrades. Buying changes the record and the balance, saves, and only then refreshes the
 * vehicle and the display.
 */
#include "game/world/GarageController.h"

#include "game/vehicle/Skill.h"

#include "engine/anim/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Localization.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

namespace {

// An attribute missing from the list counts as level 0, and the first entry wins if a type occurs
// twice. Upgrade picks its entry by the same rule, so the level drawn is the level raised.
int LevelIn(const std::vector<VehicleAttributeValue>& list, VehicleAttributeType type) {
    for (const auto& a : list)
        if (a.type == type) return a.value;
    return 0;
}

/// a price held inside what 64 bits count; beyond any balance either way
int64_t Clamped(double p) {
    // Written as a negated comparison so that NaN also lands here; converting NaN or a value too
    // large for the integer would be undefined.
    if (!(p < 9.0e18)) return INT64_MAX;
    return p <= 0 ? 0 : static_cast<int64_t>(p);
}

// Fills a bar by moving its right anchor to `share` of the parent's width. The clamp matters for
// the next-level bar, which at level 10 would ask for 1.1.
void SetRight(Transform* row, const char* path, float share) {
    Transform* bar = row->Find(path);
    auto* rt = bar ? bar->GetComponent<ui::RectTransform>() : nullptr;
    if (rt) rt->SetAnchorMax({std::clamp(share, 0.0f, 1.0f), 1});
}

} // namespace

// Grows linearly with the level: at cost 100 and markup 1.25, level 0 costs 100, level 1 costs 225
// and level 2 costs 350.
double GarageController::Price(const Vehicle& v, int level) {
    // single precision, as the garage has always priced
    const float p = v.upgradeCostMarkup * static_cast<float>(v.upgradeCost) * static_cast<float>(level) +
                    static_cast<float>(v.upgradeCost);
    return static_cast<double>(p);
}

// Rounds to the nearest whole G while the charge drops the fraction, so the two can differ by 1:
// cost 50 at markup 1.25 and level 1 makes 112.5, shown as 113 and charged as 112.
int64_t GarageController::ShownPrice(const Vehicle& v, int level) { return Clamped(std::round(Price(v, level))); }

int64_t GarageController::ChargedPrice(const Vehicle& v, int level) { return Clamped(std::trunc(Price(v, level))); }

Vehicle* GarageController::InView() const {
    if (viewIndex < 0 || viewIndex >= static_cast<int>(vehicles.size())) return nullptr;
    return vehicles[static_cast<size_t>(viewIndex)].get();
}

void GarageController::Start() {
    resourcesVehicles = Resources::LoadAll<Vehicle>("Vehicles");
    // Stable, so vehicles of equal cost keep the order in which they were loaded.
    std::stable_sort(resourcesVehicles.begin(), resourcesVehicles.end(),
                     [](const Vehicle* a, const Vehicle* b) { return a->unlockCost < b->unlockCost; });
    vehicles.clear();
    for (size_t i = 0; i < resourcesVehicles.size(); ++i) {
        Vehicle* templ = resourcesVehicles[i];
        const std::string name = templ->gameObject()->name;
        GameObject* g = Instantiate(templ->gameObject());
        // The plain template name is what the player's records are matched against, here and in
        // UpdateView.
        g->name = name;
        if (auto* c = g->GetComponentInChildren<VehicleController>())
            if (Rigidbody* rb = c->rigidbody()) rb->SetIsKinematic(true);
        Transform* t = g->transform();
        // Copy i stands i times `distance` along x from its template's position; UpdateView sends
        // the camera to the same multiple.
        t->SetPosition(templ->transform()->position() + Vector3{1, 0, 0} * static_cast<float>(i) * static_cast<float>(distance));
        t->SetEulerAngles(t->eulerAngles() + Vector3{0, 90, 0});
        Tween::Rotate(t, {0, 360, 0}, 20, RotateMode::FastBeyond360)->SetRelative()->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Incremental);
        vehicles.emplace_back(g->GetComponent<Vehicle>());
        if (name == Data::Player().vehicle) viewIndex = static_cast<int>(i);
    }
    UpdateView();
}

void GarageController::UpdateView() {
    Vehicle* v = InView();
    if (!v) return;
    // Looked up afresh on each call, because the pointer leads into the player's vehicle list and
    // growing that list can move its records. The attribute rows at the end read it, so this comes
    // first.
    playerVehicleData = nullptr;
    for (auto& r : Data::Player().vehicleList)
        if (r.name == v->gameObject()->name) playerVehicleData = &r;
    if (ui::RectTransform* u = unlockView.get()) {
        u->gameObject()->SetActive(!playerVehicleData);
        if (Transform* c = u->transform()->Find("Button/Cost"))
            if (auto* t = c->GetComponent<ui::Text>()) t->text = ui::FormatNumber(static_cast<int64_t>(v->unlockCost), "n0") + " G";
    }
    // the template's own words stand in for a language without the vehicle's texts
    const std::string key = "Vehicle/" + v->gameObject()->name + "/";
    auto words = [&key](const char* part, const std::string& fallback) {
        auto t = ui::Localization::Get().Get(key + part);
        return t ? *t : fallback;
    };
    // the name the showroom shows, so that a vehicle is called the same in both
    if (ui::Text* n = vehicleName.get()) {
        auto name = ui::Localization::Get().Get("VehicleName" + v->gameObject()->name);
        n->text = name ? *name : v->title;
    }
    Skill* skill = v->_skill.get();
    if (ui::Text* info = skillInfo.get()) {
        const std::string raw = skill ? words("SkillDescription", skill->description) : "";
        std::string description;
        // A backslash not followed by n, or one that ends the text, is copied unchanged.
        for (size_t i = 0; i < raw.size(); ++i) {
            // the two characters backslash and n mark a line break
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                description += '\n';
                ++i;
            } else {
                description += raw[i];
            }
        }
        info->text = skill ? "<b><size=18>" + words("SkillTitle", skill->title) + "</size></b>\r\n" + description : "";
    }
    if (ui::Image* icon = skillImage.get()) icon->sprite = skill ? skill->icon : ui::Sprite{};
    Transform* cam = cameraRig ? cameraRig.get() : nullptr;
    if (!cam)
        if (GameObject* main = GameObject::FindWithTag("MainCamera")) cam = main->transform();
    // Only x is tweened, so the camera keeps its height and depth.
    if (cam) Tween::MoveX(cam, static_cast<float>(viewIndex * distance), 0.5f)->SetEase(Ease::InOutCubic);
    if (ui::RectTransform* l = layoutView.get()) {
        l->transform()->SetLocalScale(Vector3::one() * 3);
        Tween::Scale(l->transform(), 1, 0.2f);
    }
    if (ui::RectTransform* list = attributeListView.get())
        for (int i = 0; i < list->transform()->childCount(); ++i) UpdateAttributeView(list->transform()->GetChild(i));
}

void GarageController::UpdateAttributeView(Transform* view) {
    Vehicle* v = InView();
    auto type = v && view ? VehicleAttributeFromName(view->gameObject()->name) : std::nullopt;
    if (!type) return;
    const int max = LevelIn(v->maxAttributeList, *type);
    // For a vehicle not owned the row shows the starting levels, the same ones Unlock copies into
    // the new record.
    const int level = LevelIn(playerVehicleData ? playerVehicleData->attributeList : v->nowAttributeList, *type);
    SetRight(view, "Bar/Max", static_cast<float>(max) / 10);
    SetRight(view, "Bar/Now", static_cast<float>(level) / 10);
    // One level is a tenth of the bar: at level 3 the current part ends at 0.3 and the preview at
    // 0.4.
    SetRight(view, "Bar/Next", static_cast<float>(level) / 10 + 0.1f);
    const bool more = level < max;
    if (Transform* c = view->Find("UpgradeBtn/Cost"))
        if (auto* t = c->GetComponent<ui::Text>())
            t->text = more ? ui::FormatNumber(ShownPrice(*v, level), "n0") + " G" : "MAX";
    if (Transform* label = view->Find("UpgradeBtn/Text")) label->gameObject()->SetActive(more);
    if (Transform* next = view->Find("Bar/Next")) next->gameObject()->SetActive(more);
    if (Transform* b = view->Find("UpgradeBtn")) {
        if (auto* button = b->GetComponent<ui::Button>()) button->interactable = more && playerVehicleData;
    }
}

void GarageController::Upgrade(Transform* view) {
    Vehicle* v = InView();
    auto type = v && view ? VehicleAttributeFromName(view->gameObject()->name) : std::nullopt;
    // the unlock panel stands in for the rows of a vehicle not owned
    if (!type || !playerVehicleData) return;
    VehicleAttributeValue* entry = nullptr;
    for (auto& a : playerVehicleData->attributeList)
        if (a.type == *type && !entry) entry = &a;
    const int level = entry ? entry->value : 0;
    const int64_t price = ChargedPrice(*v, level);
    PlayerData& player = Data::Player();
    if (player.money < price) {
        Log::Info("Not enough G");
        return;
    }
    // The check above keeps the price within the balance, so the difference is not negative and
    // fits 32 bits again.
    player.money = static_cast<int32_t>(player.money - price);
    // A missing entry was priced as level 0, so the purchase creates it at level 1.
    if (entry) ++entry->value;
    else playerVehicleData->attributeList.push_back({*type, 1});
    player.Save();
    // Must follow the change of the record, since the modules shown are chosen from its levels.
    v->ApplyModule();
    UpdateAttributeView(view);
}

void GarageController::Unlock() {
    Vehicle* v = InView();
    if (!v || playerVehicleData) return;
    PlayerData& player = Data::Player();
    if (player.money < v->unlockCost) {
        Log::Info("Not enough G");
        return;
    }
    player.money -= v->unlockCost;
    PlayerData::VehicleData r;
    r.name = v->gameObject()->name;
    r.attributeList = v->nowAttributeList;
    // May move the records in memory; playerVehicleData is null at this point, and UpdateView
    // below points it at the new entry.
    player.vehicleList.push_back(r);
    player.Save();
    // shown with its modules at once, as the next visit would show it
    v->ApplyModule();
    UpdateView();
}

void GarageController::Next() {
    if (vehicles.empty()) return;
    // Wraps at the end: with 3 vehicles, 2 is followed by 0, and Prev goes from 0 to 2.
    viewIndex = viewIndex + 1 >= static_cast<int>(vehicles.size()) ? 0 : viewIndex + 1;
    UpdateView();
}

void GarageController::Prev() {
    if (vehicles.empty()) return;
    viewIndex = viewIndex <= 0 ? static_cast<int>(vehicles.size()) - 1 : viewIndex - 1;
    UpdateView();
}

} // namespace game
