/*
 * Runs one button of the stage map, from its first setup to the start of its stage. Start looks
 * for the player's record by the profile's name and keeps only that name, so later steps find the
 * record again through FindMap. The record decides whether the button opens and which badges are
 * coloured, while CanTakeBadgeReward guards both the showing and the paying of the reward. A press
 * goes through GameStart, which leaves the profile in GameController before it hands over to the
 * WorldController.
 */
#include "game/world/StageButton.h"

#include "game/audio/AudioBox.h"
#include "game/run/GameController.h"
#include "game/world/WorldController.h"

#include "engine/anim/Tween.h"
#include "engine/ui/NumberFormat.h"

namespace game {

using namespace engine;
using engine::ui::Button;

PlayerData::Map* FindMap(const std::string& name) {
    for (PlayerData::Map& m : Data::Player().mapList)
        if (m.name == name) return &m;
    return nullptr;
}

const GameProfile* EntryProfile(Transform* entry) {
    Transform* b = entry ? entry->Find("StageButton") : nullptr;
    StageButton* s = b ? b->GetComponent<StageButton>() : nullptr;
    return s ? s->gameProfile : nullptr;
}

PlayerData::Map* StageButton::map() const { return mapName_.empty() ? nullptr : FindMap(mapName_); }

void StageButton::Start() {
    // Stays empty for a stage without a record, and map() then returns null without a search.
    if (gameProfile && FindMap(gameProfile->name)) mapName_ = gameProfile->name;
    Button* button = GetComponent<Button>();
    const WorldController* world = WorldController::Instance;
    if (button && !(world && world->showAllMap)) button->interactable = false;
    if (badgeReward) badgeReward->SetActive(false);
    if (!gameProfile) {
        // a closed button is better than one that starts some other stage
        if (button) button->interactable = false;
        Log::Warning("Stage button {}: no stage profile \"{}\"; the stage cannot be started", gameObject()->name,
                     missingProfile);
        return;
    }
    // Added before the record is checked, because showAllMap can leave a button without a record
    // pressable.
    if (button) button->onClick.AddListener([this] { GameStart(); });
    PlayerData::Map* m = map();
    if (!m) return;
    if (button) button->interactable = true;
    auto mark = [&](ui::Image* badge, int count) {
        if (badge && count > 0) badge->color = badgeColor;
    };
    mark(killBadge.get(), m->killBadge);
    mark(lootBadge.get(), m->lootBadge);
    mark(timeBadge.get(), m->timeBadge);
    if (CanTakeBadgeReward() && badgeReward) {
        badgeReward->SetActive(true);
        Tween::Scale(badgeReward->transform(), 1.1f, 0.5f)->SetLoops(-1, LoopType::Yoyo);
        if (badgeRewardAmount)
            badgeRewardAmount->text = "+" + ui::FormatNumber(static_cast<int64_t>(gameProfile->badgeReward), "n0") + "G";
    }
}

bool StageButton::CanTakeBadgeReward() const {
    const PlayerData::Map* m = map();
    // All three badges are needed: counts of 2, 1 and 0 still give no reward.
    return gameProfile && m && gameProfile->badgeReward > 0 && !m->badgeRewardDone && m->killBadge > 0 &&
           m->lootBadge > 0 && m->timeBadge > 0;
}

void StageButton::TakeBadgeReward() {
    // a second press while the bubble flies must not pay twice
    if (flying_ || !CanTakeBadgeReward() || !badgeReward) return;
    flying_ = true;
    Transform* bubble = badgeReward->transform();
    // The pulse from Start loops without end and would go on scaling the bubble during its flight.
    Tween::Kill(bubble);
    Vector3 to = bubble->position();
    if (WorldController* w = WorldController::Instance; w && w->money) to = w->money->transform()->position();
    const int amount = gameProfile->badgeReward;
    const std::string name = mapName_;
    Ref<GameObject> self(gameObject());
    Tween::Move(bubble, to, 1)->SetEase(Ease::InBack)->OnComplete([this, self, amount, name] {
        // The flight lasts a second and the button may be gone by then, so self is tested before
        // any member is touched. Nothing is paid in that case, but badgeRewardDone stays unset
        // too, so the reward can be taken on a later visit.
        if (!self) return;
        PlayerData::Map* m = FindMap(name);
        if (badgeReward) badgeReward->SetActive(false);
        flying_ = false;
        if (!m || m->badgeRewardDone) return;
        AudioBox::Play("ui/iap_small");
        // Balance and flag change together before the one Save, so this save cannot hold the
        // payment without the mark that stops a second one.
        Data::Player().money += amount;
        m->badgeRewardDone = true;
        Data::Player().Save();
    });
}

void StageButton::GameStart() {
    if (!gameProfile) return;
    Log::Info("{}", gameProfile->name);
    GameController::gameProfile = gameProfile;
    if (GameObject* g = GameObject::FindWithTag("GameController"))
        if (auto* w = g->GetComponent<WorldController>()) w->GameStart();
}

} // namespace game
