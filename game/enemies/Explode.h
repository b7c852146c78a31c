#pragma once
// Explode: the blast of an explosion effect. It acts once, as its object is created:
// the bang, then everything inside `radius` is dealt with in the physics query's order.
// Bodies on `bodyExplodeLayer` are blown apart; the player's vehicle (layer 3) is
// pushed by each collider in range and hurt once (the "explode" damage tag keeps a
// blast, and blasts closer than 0.2 s to each other, to one hit); rigid bodies on
// `explodeForceLayer` are thrown. Rockets, shells, bombs and mines hurt only through
// the blasts on their explosion templates.

#include "game/enemies/HazardTally.h"

#include "engine/core/Engine.h"

#include <string>
#include <vector>

namespace game {

class Explode : public engine::Behaviour {
public:
    /// metres
    float radius = 5;
    /// explosion force on thrown bodies and the vehicle
    float power = 10;
    /// upward lift of the force on bodies in explodeForceLayer
    float upwardsModifier = 0;
    /// damage to the vehicle (times the run's power ratio, rounded up)
    float damage = 100;
    /// unused by the blast itself; kept on the template for its looks
    engine::Ref<engine::GameObject> bodyExplode;
    /// layer mask: characters blown apart
    int bodyExplodeLayer = 0;
    /// layer mask: rigid bodies pushed
    int explodeForceLayer = 0;
    /// whether the blast hurts and pushes the player's vehicle
    bool damagePlayer = false;
    /// audio locator of the bang
    std::string soundGroup;
    /// whose damage to the vehicle it is, in the run's tally
    HazardTally::Source tally = HazardTally::Source::None;

    /// a blast that can act: radius not negative, both finite
    static bool Valid(float radius, float power);
    /// living bodies blown apart by blasts since the last reset (the simulator's report)
    static inline int bodiesBlown = 0;

    void Awake() override;

private:
    std::vector<engine::Collider*> hits_;
};

} // namespace game
