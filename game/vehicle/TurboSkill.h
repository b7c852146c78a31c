#pragma once
// TurboSkill: a boost held with the skill button. While held with fuel it burns fuel
// (more high above the road), holds the throttle open, pushes the vehicle on up to its
// top speed times `speedUpMultiplier` and widens the camera's view; readiness stays 0
// until the release, then recharges over `cooldown`. The start sound plays only when a
// boost really starts; the end sound only after a start sound.

#include "engine/core/Engine.h"

#include <string>

namespace game {

class TurboSkill : public engine::Behaviour {
public:
    /// the widest view a boost reaches, degrees
    static constexpr float kBoostFieldOfView = 60;

    float cooldown = 10;
    /// the boost pushes up to the top speed times this
    float speedUpMultiplier = 1.5f;
    /// fuel per second while boosting
    float fuelUse = 5;
    /// exhaust flame shown while boosting
    engine::Ref<engine::GameObject> engineFire;
    std::string startAudioLocator, runAudioLocator, endAudioLocator;
    /// the main camera's field of view when this first ran
    float defaultFieldOfView = 60;
    /// the button is held
    bool active = false;
    /// the boost started with its sound
    bool isActived = false;

    void Start() override;
    void Update() override;
    void ActiveSkill();
    void DectiveSkill();

    DEADLINE_METHODS(TurboSkill, engine::Behaviour, DEADLINE_METHOD(TurboSkill, ActiveSkill),
                     DEADLINE_METHOD(TurboSkill, DectiveSkill))
};

} // namespace game
