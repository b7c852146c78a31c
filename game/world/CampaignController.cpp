/*
 * Builds one hidden, slowly turning copy of each owned vehicle that still has a template, then
 * shows the copy whose name equals the player's vehicle name. Stepping moves the index round the
 * list, writes the new name to the player data, saves it and shows again. The stored name, not the
 * index, decides what is visible, so the name must be written before the showing.
 */
#include "game/world/CampaignController.h"

#include "game/audio/AudioBox.h"
#include "game/data/Data.h"
#include "game/run/GameController.h"

#include "engine/anim/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Localization.h"

namespace game {

using namespace engine;

void CampaignController::Start() {
    AddPlayerVehicles();
    showPlayerVehicle();
}

void CampaignController::AddPlayerVehicles() {
    for (const PlayerData::VehicleData& record : Data::Player().vehicleList) {
        const std::string path = "Vehicles/" + record.name;
        // a record from an older or modded roster: left out rather than shown as nothing
        Vehicle* templ = Resources::IsTemplate(path) ? Resources::Load<Vehicle>(path) : nullptr;
        if (!templ) {
            Log::Warning("No vehicle template \"{}\" for the owned vehicle \"{}\"; it is left out", path, record.name);
            continue;
        }
        GameObject* g = Instantiate(templ->gameObject());
        vehicles.emplace_back(g->GetComponent<Vehicle>());
        const std::string clone = "(Clone)";
        // The suffix has to go before the name is compared below and in showPlayerVehicle: both
        // match the plain name of the record.
        if (g->name.size() >= clone.size() && g->name.compare(g->name.size() - clone.size(), clone.size(), clone) == 0)
            g->name.erase(g->name.size() - clone.size());
        // A kinematic body is not driven by forces, so gravity cannot pull the copy away from its
        // turning tween.
        if (auto* c = g->GetComponentInChildren<VehicleController>())
            if (Rigidbody* rb = c->rigidbody()) rb->SetIsKinematic(true);
        g->SetActive(false);
        Transform* t = g->transform();
        t->SetEulerAngles(t->eulerAngles() + Vector3{0, 130, 0});
        Tween::Rotate(t, {0, 360, 0}, 20, RotateMode::FastBeyond360)->SetRelative()->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Incremental);
        // Counted in `vehicles`, not in the player's list, because records without a template are
        // skipped and shift the positions.
        if (g->name == Data::Player().vehicle) selected = static_cast<int>(vehicles.size()) - 1;
    }
}

// When no copy bears the stored name, all are hidden and the label is emptied.
void CampaignController::showPlayerVehicle() {
    const std::string& name = Data::Player().vehicle;
    bool shown = false;
    for (const Ref<Vehicle>& v : vehicles) {
        if (!v) continue;
        const bool on = v->gameObject()->name == name;
        v->gameObject()->SetActive(on);
        shown = shown || on;
    }
    if (ui::Text* t = vehicleName.get()) {
        auto words = ui::Localization::Get().Get("VehicleName" + name);
        t->text = !shown ? "" : words ? *words : name;
    }
}

void CampaignController::Step(int by) {
    const int count = static_cast<int>(vehicles.size());
    if (count == 0) return;
    AudioBox::Play("ui/click");
    // The remainder of a negative number is negative in C++, hence the second round: with 3
    // vehicles, stepping back from 0 gives -1, then 2, and stays 2.
    selected = ((selected + by) % count + count) % count;
    const Vehicle* v = vehicles[static_cast<size_t>(selected)].get();
    if (!v) return;
    Data::Player().vehicle = v->gameObject()->name;
    Data::Player().Save();
    showPlayerVehicle();
}

void CampaignController::NextPlayerVehicle() { Step(1); }

void CampaignController::PrevPlayerVehicle() { Step(-1); }

void CampaignController::ScrollVehicles(ui::PointerEventData* data) {
    if (!data || data->scrollDelta.y == 0) return;
    // as in the showroom: turned away from the player it goes back
    Step(data->scrollDelta.y < 0 ? 1 : -1);
}

void CampaignController::StartGame(const GameProfile* gameProfile) {
    // as a start from the stage map sounds: a click, the menu music fading out
    AudioBox::Play("ui/click");
    AudioBox::StopPool("music", 1);
    GameController::gameProfile = gameProfile;
}

} // namespace game
