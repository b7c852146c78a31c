#pragma once
// GolfSkill: the passive skill. When its variant is shown it hands its chance buffer to
// the run, which keeps it for the pack deployment.

#include "engine/core/Engine.h"

namespace game {

class GolfSkill : public engine::Behaviour {
public:
    float chanceBuffer = 0;

    void Start() override;
};

} // namespace game
