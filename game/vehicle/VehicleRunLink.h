#pragma once
// What the vehicle and its skills read of the run being played. The run controller owns
// these values; it points the hooks at its own statics when the game scene is created.
// An unset hook reads as "no run": not finished, no player vehicle, no blood mask, no
// floating-number templates or bars, nowhere to store the skill's pack chance, loot
// packs worth nothing and nobody told of a collected pack.

#include <functional>

namespace engine::ui {
class Image;
class RectTransform;
struct FloatingNumberTemplate;
} // namespace engine::ui

namespace game {

class Bar;
class Vehicle;

struct VehicleRunLink {
    /// true once the run has finished: a finished run takes no damage
    static inline std::function<bool()> isFinished;
    /// true once the run is over
    static inline std::function<bool()> isGameover;
    /// metres the run can see ahead: the aiming range
    static inline std::function<float()> visibility;
    /// the vehicle spawned for this run, or null
    static inline std::function<Vehicle*()> playerVehicle;
    /// the full-screen damage mask, or null
    static inline std::function<engine::ui::Image*()> bloodMask;
    /// templates of the damage numbers (small and big hits), or null
    static inline std::function<const engine::ui::FloatingNumberTemplate*()> damageNumber;
    static inline std::function<const engine::ui::FloatingNumberTemplate*()> damageNumberBig;
    /// stores the passive skill's chance buffer in the run
    static inline std::function<void(float)> setSupplementDeployBuffer;

    // what a pack reads of the run; `type` is the pack's Supplement::Type as a number
    /// the HUD bar a pack of `type` fills (health, fuel, ammunition), or null
    static inline std::function<Bar*(int type)> supplementBar;
    /// the floating-number template of a pack's content, or null
    static inline std::function<const engine::ui::FloatingNumberTemplate*(int type)> supplementNumber;
    /// the HUD layer that screen-anchored numbers are put in, or null
    static inline std::function<engine::ui::RectTransform*()> hudLayer;
    /// G of one loot pack at full value
    static inline std::function<int()> lootPackReward;
    /// a pack was collected; `loot` is the G it paid (0 but for loot)
    static inline std::function<void(int type, int loot)> supplementTaken;

    static bool IsFinished() { return isFinished && isFinished(); }
    static bool IsGameover() { return isGameover && isGameover(); }
    static float Visibility() { return visibility ? visibility() : 0.0f; }
    static Vehicle* PlayerVehicle() { return playerVehicle ? playerVehicle() : nullptr; }
    static engine::ui::Image* BloodMask() { return bloodMask ? bloodMask() : nullptr; }
    static const engine::ui::FloatingNumberTemplate* DamageNumber() { return damageNumber ? damageNumber() : nullptr; }
    static const engine::ui::FloatingNumberTemplate* DamageNumberBig() {
        return damageNumberBig ? damageNumberBig() : nullptr;
    }
    /// every hook unset (tests, leaving a run)
    static void Reset() {
        isFinished = nullptr;
        isGameover = nullptr;
        visibility = nullptr;
        playerVehicle = nullptr;
        bloodMask = nullptr;
        damageNumber = nullptr;
        damageNumberBig = nullptr;
        setSupplementDeployBuffer = nullptr;
        supplementBar = nullptr;
        supplementNumber = nullptr;
        hudLayer = nullptr;
        lootPackReward = nullptr;
        supplementTaken = nullptr;
    }
};

} // namespace game
