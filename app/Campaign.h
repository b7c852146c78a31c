#pragma once
// The whole campaign played headless, as a player plays it: from a fresh record, the next
// open stage of the stage map, the bot at the wheel, the end panel's pay and the stage
// map's badge rewards taken, and between runs the showroom's own buttons spending the
// money by a policy. A stage lost is tried again, up to a number of attempts.

#include "app/Sim.h"

#include "game/vehicle/VehicleAttribute.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace deadline::app {

/// How the money is spent between runs.
enum class SpendPolicy {
    /// raises the lowest of the attributes that keep the vehicle going (speed, armour,
    /// weapon, fuel, in that order on a tie); once they are at their top, saves for the
    /// next vehicle of the showroom until it can be bought and brought up to the same
    /// levels at once; loot and terrain once every vehicle is owned
    Balanced,
    /// speed to its top first, then as balanced
    SpeedFirst,
    /// keeps the money for the next vehicle of the showroom and buys it as soon as it
    /// can; upgrades only after a lost run, or once every vehicle is owned
    SaveForNextVehicle,
};

/// the policy of that name ("balanced", "speed first", "save for the next vehicle";
/// dashes may stand for the spaces); none for any other text
std::optional<SpendPolicy> PolicyFromName(std::string name);
const char* PolicyName(SpendPolicy p);

struct CampaignRun {
    uint64_t seed = 1;
    SpendPolicy policy = SpendPolicy::Balanced;
    /// runs of one stage at most before the campaign counts as stalled there
    int maxAttempts = 3;
    BotStyle style;
};

struct CampaignAttempt {
    /// the seed the run was played with
    uint64_t seed = 0;
    /// what the showroom sold just before this run, as "Golf Speed 1 (125 G)" or
    /// "Pickup unlocked (1500 G)"
    std::vector<std::string> bought;
    /// the vehicle driven and its levels
    std::string vehicle;
    std::vector<game::VehicleAttributeValue> levels;
    /// the balance before the shopping that preceded the run
    int64_t moneyBefore = 0;
    SimResult run;
};

struct CampaignStage {
    std::string name;
    std::vector<CampaignAttempt> attempts;
    bool finished = false;
    /// the stage map's one-time reward for the three badges, taken after the stage; 0: none
    int badgeReward = 0;
    /// the balance when the stage came up, and after its last run
    int64_t moneyBefore = 0, moneyAfter = 0;
};

struct CampaignResult {
    std::vector<CampaignStage> stages;
    /// the last stage of the campaign was finished
    bool finished = false;
    /// the stage that could not be finished in the attempts allowed; empty otherwise
    std::string stalledAt;
    /// why the campaign could not be played at all (no world menu, no stage to start)
    std::string error;
    /// seconds of running time over every run: the play a player would spend
    float playTime = 0;
    /// seconds of game time simulated in all, menus included
    double simulated = 0;
};

/// Plays the campaign in one fresh runtime on a fresh scratch record: the player's own
/// record is never read nor written. `afterStage` (tests, progress) hears every stage.
CampaignResult PlayCampaign(const CampaignRun& run,
                            const std::function<void(const CampaignStage&)>& afterStage = {});

/// `deadline sim --campaign`: plays the campaign and prints each stage as it ends (or
/// the whole as JSON); 0 only when the campaign was finished
int CampaignCommand(const CampaignRun& run, bool json);

/// the attribute levels as "A1 F0 W2 S3 T0 L0"
std::string LevelsText(const std::vector<game::VehicleAttributeValue>& levels);

} // namespace deadline::app
