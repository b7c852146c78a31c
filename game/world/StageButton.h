#pragma once
// One stage of the stage map: its button starts the stage, its badge marks show the
// badges earned, its bubble pays the one-time badge reward.
//
// State is decided once, at first run: a stage without a record in the player's map
// list is closed (its button not interactable, unless the world menu shows every map).

#include "game/data/PlayerData.h"
#include "game/run/GameProfile.h"

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace game {

class StageButton : public engine::Behaviour {
public:
    // ---- scene data ----
    /// the stage this button starts
    const GameProfile* gameProfile = nullptr;
    /// the stage's name when its profile could not be found (for the log)
    std::string missingProfile;
    engine::Ref<engine::ui::Image> killBadge, lootBadge, timeBadge;
    /// the colour of an earned badge
    engine::Color badgeColor{1, 0.8f, 0.2f, 1};
    /// the pressable reward bubble; hidden unless the reward can be taken
    engine::Ref<engine::GameObject> badgeReward;
    engine::Ref<engine::ui::Text> badgeRewardAmount;

    /// the player's record of this stage; null while the stage is closed
    PlayerData::Map* map() const;
    bool CanTakeBadgeReward() const;
    void TakeBadgeReward();
    void GameStart();

    void Start() override;

    DEADLINE_METHODS(StageButton, engine::Behaviour, DEADLINE_METHOD(StageButton, TakeBadgeReward),
                     DEADLINE_METHOD(StageButton, GameStart))

private:
    /// the record's name; the map list may grow, so the record is looked up again when used
    std::string mapName_;
    /// the reward bubble is on its way to the balance display
    bool flying_ = false;
};

/// the stage of a map page's entry: the profile of its "StageButton" child; null when none
const GameProfile* EntryProfile(engine::Transform* entry);

/// the first record of the player's map list named `name`; null when none
PlayerData::Map* FindMap(const std::string& name);

} // namespace game
