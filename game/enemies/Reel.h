#pragma once
// Reel: a spinning reel on a vehicle's front. It turns each physics step and burns 2
// fuel a second for as long as it exists. A living zombie that enters its trigger is
// shredded; any other loose part is torn off its fixed joint and, while it stays
// inside, thrown every 0.2 s.

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

#include <vector>

namespace game {

class Reel : public engine::Behaviour {
public:
    /// degrees per second the reel turns (backward, about its local x axis)
    static constexpr float kSpin = -500;
    /// fuel per second the reel burns
    static constexpr float kFuelUse = 2;
    static constexpr float kForce = 100000;
    static constexpr float kForceRadius = 5;
    static constexpr float kUpwards = 1000;

    /// unused by the reel itself; kept on the template for its looks
    engine::Ref<engine::GameObject> bodyExplode;
    /// what is inside the trigger and has a rigid body (living bodies aside)
    std::vector<engine::Ref<engine::Collider>> contactedCollider;
    /// living bodies shredded by reels since the last reset (the simulator's report)
    static inline int bodiesShredded = 0;

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void ReelForce();

    DEADLINE_METHODS(Reel, engine::Behaviour, DEADLINE_METHOD(Reel, ReelForce))
};

} // namespace game
