#pragma once
// One stage's tuning: a read-only data asset, loaded from assets/stages/<name>.json.
// Its name is the stage's key in the player record.

#include "engine/core/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"

#include <string>
#include <vector>

namespace game {

/// A template named by its resource path ("Road/Start"); resolved through
/// engine::Resources when used, so a stage file can name templates that are
/// registered later in the start-up.
struct TemplateRef {
    std::string path;

    bool isSet() const { return !path.empty(); }
    explicit operator bool() const { return isSet(); }
    /// the template object; null when unset or not registered (the latter logs one line)
    engine::GameObject* Get() const;
    /// the template's component T (read-only, never awakened); null when absent
    template <class T>
    T* Get() const {
        engine::GameObject* g = Get();
        return g ? g->GetComponent<T>() : nullptr;
    }
    /// true when a template is registered at `path`
    bool Resolves() const { return isSet() && engine::Resources::IsTemplate(path); }
};

/// the templates of a profile are kept as paths; this is the one place they turn into objects
engine::GameObject* ResolveTemplate(const std::string& path);

struct GameProfile;

/// Another stage, named by its profile name; resolved through GameProfiles.
struct ProfileRef {
    std::string name;

    bool isSet() const { return !name.empty(); }
    explicit operator bool() const { return isSet(); }
    /// null when unset or no profile of that name is loaded
    const GameProfile* Get() const;
};

struct GameProfile {
    /// the asset's name ("1.1"): the file name without ".json"
    std::string name;
    /// the file it was read from, for messages; empty for a profile made in code
    std::string file;

    /// first road piece, centred on z = 0; also the seed of the backward road
    TemplateRef startRoadModule;
    /// optional closing piece laid once the road reaches `length`; marks the story's final stage
    TemplateRef endRoadModule;
    /// metres: far plane, fog end, spawn distance ahead
    int visibility = 100;
    /// fog and camera background
    engine::Color fogColor = engine::Color::grey();
    /// the scene's sky light
    engine::Color skyColor = engine::Color::white();
    /// whether the road's side border is shown
    bool border = true;
    /// audio locator of the stage music ("music/map1")
    std::string music;
    /// which level-dependent scenery is shown
    int roadLevel = 1;
    /// metres from z = 0 to the finish line
    int length = 400;
    /// km/h; the dead line's pace
    float minKPH = 20;
    /// strength multiplier of zombies and hazards
    float zombiePowerRatio = 1;
    /// metres driven per pack of each kind
    int repairPackDistance = 200;
    int fuelPackDistance = 200;
    int ammoPackDistance = 200;
    int lootPackDistance = 200;
    /// the zombie spawned along the road
    TemplateRef zombie;
    /// zombies per metre driven, by progress 0..1; flat 1 by default
    engine::AnimationCurve zombieOnRoad = engine::AnimationCurve::Constant(0, 1, 1);
    /// lower bound of a zombie's random speed (the upper bound is 4)
    float minSpeed = 1;
    /// chances 0..1 that a spawned zombie can jump, vomit, carries a bomb
    float jump = 0;
    float vomit = 0;
    float bomb = 0;
    /// G paid for finishing
    int levelReward = 100;
    /// G, nominal value of one loot pack
    int lootPackReward = 30;
    /// G per zombie killed
    int killReward = 5;
    /// ratio 0..1: threshold of the kill, loot and time badges
    float bonusRequirement = 0.65f;
    /// share of the total reward each earned badge pays
    float bonus = 0.2f;
    /// the stage unlocked by finishing this one
    ProfileRef nextGameProfile;
    /// G paid once when all three badges of the stage were earned; 0 means none
    int badgeReward = 0;
    /// the boss deployed during the stage, if any
    TemplateRef boss;
    /// the vehicle's z (metres) at which the boss is deployed
    int bossDeployDistance = 0;
    /// G for destroying the boss
    int bossReward = 0;

    // Design estimates in G, derived from the fields above by ComputeEstimates().
    // Nothing at run time reads them.
    int estimateLootPackReward = 0;
    int estimateKillReward = 0;
    int estimateLevelReward = 0;
    int estimateBouns = 0;
    int estimateReward = 0;
    int estimateVIPReward = 0;

    /// Recomputes the six estimates. Integer divisions and single-precision products
    /// as the designers' tool always did, so that the figures match theirs.
    void ComputeEstimates();
};

/// The challenge settings of the run controller.
struct Challenge {
    /// true while the current run is a challenge lap; set at each run's creation from the scene flag
    bool enable = false;
    /// the lap profiles in order; a challenge walks through them in a cycle
    std::vector<const GameProfile*> gameProfiles;
};

} // namespace game
