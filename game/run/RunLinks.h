#pragma once
// What the run needs of modules that are wired in by the content: the live vehicle's
// resources and skill, and the impact sounds. The vehicle code points these at its
// own statics when it is linked in; until then the run keeps the resources itself
// and finds the physics controller on the spawned vehicle.

#include "engine/core/Engine.h"
#include "engine/ui/DrawList.h"

#include <functional>

namespace engine {
class VehicleController;
}

namespace game {

struct VehicleResources {
    float health = 0, baseHealth = 0;
    float fuel = 0, baseFuel = 0;
    float ammo = 0, baseAmmo = 0;
    /// skill readiness 0..1; 1 means the skill can be used
    float skillReady = 0;
};

struct RunLinks {
    /// the live vehicle's resources (never null)
    static inline VehicleResources* vehicle = nullptr;
    /// the physics controller of the live vehicle; null before a vehicle is spawned
    static inline std::function<engine::VehicleController*()> controller;
    /// where the vehicle will be in one second at its present speed, along its facing
    static inline std::function<engine::Vector3()> futurePosition;
    /// the vehicle's skill is used from a button (rather than working by itself)
    static inline std::function<bool()> skillIsActive;
    /// the skill's icon for the skill button
    static inline std::function<engine::ui::Sprite()> skillIcon;
    /// forwarded to the skill's objects
    static inline std::function<void()> activeSkill, deactiveSkill;
    /// damage the vehicle from a source without a position (the dead line)
    static inline std::function<void(float)> applyDamage;
    /// silences (true) or lets through (false) the impact sounds of the scene
    static inline std::function<void(bool)> muteImpacts;

    static VehicleResources& Vehicle() { return vehicle ? *vehicle : own_; }
    /// back to the built-in behaviour (tests)
    static void Reset();

private:
    static inline VehicleResources own_{};
};

} // namespace game
