#pragma once
// The player's whole progress: identity, money, vehicles, stages and the campaign's course.
// Field order is the order of the keys in the saved JSON; do not reorder.

#include "game/data/Data.h"
#include "game/vehicle/VehicleAttribute.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class PlayerData : public Data {
public:
    /// One unlocked stage and its badges.
    struct Map {
        /// the stage profile's name, e.g. "1.1"
        std::string name;
        /// finishes that earned each badge
        int32_t killBadge = 0;
        int32_t timeBadge = 0;
        int32_t lootBadge = 0;
        /// the one-time reward for holding all three badges was taken
        bool badgeRewardDone = false;

        template <class S, class V>
        static void Fields(S& s, V&& v) {
            v("name", s.name);
            v("killBadge", s.killBadge);
            v("timeBadge", s.timeBadge);
            v("lootBadge", s.lootBadge);
            v("badgeRewardDone", s.badgeRewardDone);
        }
        bool operator==(const Map&) const = default;
    };

    /// One unlocked vehicle: levels, paint, challenge results.
    struct VehicleData {
        /// A challenge run's running totals; also the log posted to the leaderboard.
        struct Challenge {
            std::string guid;
            std::string vehicle;
            std::string playerName;
            /// the platform's name, e.g. "Linux"
            std::string device;
            /// carried from lap to lap
            float health = 0;
            float fuel = 0;
            float ammo = 0;
            /// metres over all laps
            float totalMeter = 0;
            /// seconds over all laps
            float totalTime = 0;
            int32_t totalKill = 0;
            int32_t totalLoot = 0;
            /// laps finished
            int32_t totalPass = 0;
            /// index of the next lap's stage profile
            int32_t currentGameProfile = 0;

            template <class S, class V>
            static void Fields(S& s, V&& v) {
                v("guid", s.guid);
                v("vehicle", s.vehicle);
                v("playerName", s.playerName);
                v("device", s.device);
                v("health", s.health);
                v("fuel", s.fuel);
                v("ammo", s.ammo);
                v("totalMeter", s.totalMeter);
                v("totalTime", s.totalTime);
                v("totalKill", s.totalKill);
                v("totalLoot", s.totalLoot);
                v("totalPass", s.totalPass);
                v("currentGameProfile", s.currentGameProfile);
            }
            std::string ToJson() const { return WriteRecord(*this); }
            bool operator==(const Challenge&) const = default;
        };

        /// the vehicle's template name, as under "Vehicles/"
        std::string name;
        /// current level of each attribute
        std::vector<VehicleAttributeValue> attributeList;
        /// index into the vehicle's paint materials
        int32_t paint = 0;
        Challenge nowChallenge;
        Challenge bestChallenge;

        template <class S, class V>
        static void Fields(S& s, V&& v) {
            v("name", s.name);
            v("attributeList", s.attributeList);
            v("paint", s.paint);
            v("nowChallenge", s.nowChallenge);
            v("bestChallenge", s.bestChallenge);
        }
        bool operator==(const VehicleData&) const = default;
    };

    static constexpr std::string_view typeName = "PlayerData";

    /// A new record: a fresh random GUID, 490 G, the "Golf", stage "1.1" unlocked.
    PlayerData();

    /// the player's identity toward the leaderboard; never changed after creation
    std::string guid;
    std::string name;
    /// balance of G
    int32_t money = 490;
    /// the selected vehicle's template name
    std::string vehicle = "Golf";
    std::vector<VehicleData> vehicleList;
    /// stage last started in the campaign
    std::string nowMap = "1.1";
    /// stage most recently unlocked
    std::string newMap = "1.1";
    bool newMapDone = false;
    std::vector<Map> mapList;
    int32_t upgradeCount = 0;
    bool gameEnd = false;
    bool storyStartDone = false;
    bool storyEndDone = false;
    int32_t challengeCount = 0;

    template <class S, class V>
    static void Fields(S& s, V&& v) {
        v("guid", s.guid);
        v("name", s.name);
        v("money", s.money);
        v("vehicle", s.vehicle);
        v("vehicleList", s.vehicleList);
        v("nowMap", s.nowMap);
        v("newMap", s.newMap);
        v("newMapDone", s.newMapDone);
        v("mapList", s.mapList);
        v("upgradeCount", s.upgradeCount);
        v("gameEnd", s.gameEnd);
        v("storyStartDone", s.storyStartDone);
        v("storyEndDone", s.storyEndDone);
        v("challengeCount", s.challengeCount);
    }

    std::string ToJson() const override { return WriteRecord(*this); }
    bool operator==(const PlayerData&) const = default;

    /// 36 characters, lowercase, 8-4-4-4-12; version 4 from the system's secure source
    static std::string NewGuid();

protected:
    std::string_view TypeName() const override { return typeName; }
};

} // namespace game
