#pragma once
// What a challenge lap writes into the vehicle's running record and its best: the lap
// index going round the lap profiles, the health, fuel and ammunition carried to the next
// lap, the totals, and the best challenge so far. Plain functions, so that every rule can
// be checked without a scene; GameController::SaveChallenge applies them at a lap's end.

#include "game/data/PlayerData.h"

#include <string>
#include <string_view>

namespace game {

struct ChallengeRecord {
    using Challenge = PlayerData::VehicleData::Challenge;

    /// one lap as it ended
    struct Lap {
        bool finished = false;
        /// z of the finish line and of the vehicle's physics body, metres
        float finishZ = 0;
        float bodyZ = 0;
        /// seconds of running time
        float time = 0;
        int kills = 0;
        int loot = 0;
        /// the vehicle's state now, carried to the next lap
        float health = 0, fuel = 0, ammo = 0;
    };

    /// The lap's part of the record: the lap index and laps passed for a finish, the carried
    /// state, and the totals (a finished lap adds the finish distance, a lost one the distance
    /// reached, never less than nothing).
    static void AddLap(Challenge& now, const Lap& lap, int lapProfiles);

    /// Who drove: the player's guid and name, the platform, and the vehicle's template name
    /// (the instance's name without "(Clone)").
    static void Identify(Challenge& now, const PlayerData& player, std::string_view platform,
                         std::string_view vehicleInstanceName);

    /// Copies distance, time, kills and loot into `best` when `now` went further; true then.
    static bool UpdateBest(Challenge& best, const Challenge& now);

    /// "Golf(Clone)" -> "Golf"
    static std::string TemplateName(std::string_view instanceName);
};

} // namespace game
