// The run controller's end of a challenge lap: the lap goes into the vehicle's records,
// up to the leaderboard, and into the save file.

#include "game/run/GameController.h"

#include "game/data/Data.h"
#include "game/data/SaveLoad.h"
#include "game/online/Api.h"
#include "game/run/ChallengeRecord.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Rigidbody.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/NumberFormat.h"

#include <algorithm>

namespace game {

using namespace engine;

namespace {
/// fills the tokens of a panel's challenge line and shows it
void ShowSummary(ui::Text* summary, const PlayerData::VehicleData::Challenge& now) {
    if (!summary) return;
    auto token = [summary](const char* name, const std::string& value) {
        if (Transform* t = summary->transform()->Find(name))
            if (auto* tok = t->GetComponent<ui::LocalizationToken>()) tok->SetValue(value);
    };
    // a finished lap counts itself; a lost one counts the laps passed before it
    token("Lap", std::to_string(now.totalPass));
    token("Distance", ui::FormatNumber(now.totalMeter / 1000, "n2"));
    token("Kills", std::to_string(now.totalKill));
    summary->gameObject()->SetActive(true);
}

PlayerData::VehicleData* SelectedVehicle(PlayerData& player) {
    auto it = std::find_if(player.vehicleList.begin(), player.vehicleList.end(),
                           [&](const PlayerData::VehicleData& v) { return v.name == player.vehicle; });
    return it == player.vehicleList.end() ? nullptr : &*it;
}
} // namespace

void GameController::SaveChallenge() {
    PlayerData& player = Data::Player();
    PlayerData::VehicleData* entry = SelectedVehicle(player);
    if (!entry) return;
    PlayerData::VehicleData::Challenge& now = entry->nowChallenge;

    const Rigidbody* body = Body();
    ChallengeRecord::Lap lap;
    lap.finished = isFinished;
    lap.finishZ = finishLine ? finishLine->transform()->position().z
                             : static_cast<float>(profile_ ? profile_->length : 0);
    lap.bodyZ = body ? body->position().z : reachedDistance;
    lap.time = timeCount;
    lap.kills = killCount;
    lap.loot = lootCount;
    lap.health = Vehicle::health;
    lap.fuel = Vehicle::fuel;
    lap.ammo = Vehicle::ammo;
    ChallengeRecord::AddLap(now, lap, static_cast<int>(challenge.gameProfiles.size()));
    ChallengeRecord::Identify(now, player, Application::platform(),
                              playerVehicle ? playerVehicle->gameObject()->name : player.vehicle);

    postedLog = now;
    logPosted = true;
    StartCoroutine(Api::Post("api.php?action=AddLog", SaveLoad::Encrypt(now.ToJson()),
                             [this](const std::string& content) { ShowApiResult(content); }));

    ShowSummary(isFinished ? _ui.challengeLapSummary.get() : _ui.challengeOverSummary.get(), now);

    // the failed lap's distance counts for the best before the record is cleared
    if (PlayerData::VehicleData* again = SelectedVehicle(player)) {
        ChallengeRecord::UpdateBest(again->bestChallenge, again->nowChallenge);
        if (isGameover) again->nowChallenge = {};
    }
    player.Save();
}

void GameController::ShowApiResult(const std::string& content) {
    apiAnswered = true;
    apiResult = content;
    Log::Info("API response: {}", content);
}

} // namespace game
