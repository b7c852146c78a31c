/*
 * Carries out a whole blast within one Awake call: an overlap query fills hits_, and each collider
 * found is then sorted by its object's layer against the player layer and two masks. Valid gates
 * everything, so refused values give neither sound nor force. The branches do not exclude each
 * other: an object on the vehicle's layer can be pushed and hurt, then pushed again if
 * explodeForceLayer holds its layer.
 */
#include "game/enemies/Explode.h"

#include "game/audio/AudioBox.h"
#include "game/audio/AudioOption.h"
#include "game/enemies/BossHelicopter.h"
#include "game/enemies/Character.h"
#include "game/run/GameController.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Physics.h"

#include <cmath>

namespace game {

using namespace engine;

// NaN fails the comparison as well, but infinity passes it and needs isfinite. A negative power is
// accepted.
bool Explode::Valid(float radius, float power) { return radius >= 0 && std::isfinite(radius) && std::isfinite(power); }

void Explode::Awake() {
    if (!Valid(radius, power)) return; // refused when its template was built
    const Vector3 at = transform()->position();
    if (!soundGroup.empty()) {
        AudioOption option;
        option.point = at;
        AudioBox::Play(soundGroup, option);
    }
    Physics::OverlapSphereNonAlloc(at, radius, hits_);
    for (Collider* c : hits_) {
        if (!c) continue;
        GameObject* g = c->gameObject();
        const int layer = g->layer;
        const bool onLayer3 = layer == Vehicle::kPlayerLayer;
        // Masks hold one bit per layer: layer 9 is tested with 1 << 9, which is 512. The vehicle's
        // layer is kept out even if the mask includes it.
        if (!onLayer3 && (bodyExplodeLayer & (1 << layer)) != 0) {
            // a body blown apart earlier in this blast is already gone from the road
            if (auto* ch = g->GetComponent<Character>()) {
                if (!ch->isDead) {
                    ch->Explode();
                    ++bodiesBlown;
                }
            } else if (Transform* parent = g->transform()->parent();
                       parent && parent->gameObject()->GetComponent<BossHelicopter>()) {
                // the boss takes the blast unscaled
                parent->gameObject()->SendMessageUpwards("ApplyDamage", damage);
            }
        }
        if (onLayer3 && damagePlayer) {
            if (auto* rb = g->GetComponentInParent<Rigidbody>()) rb->AddExplosionForce(power, at, radius);
            // The tally gets the health actually lost, not the damage asked for: if health goes
            // from 80 to 0 on a hit of 125, it adds 80.
            const float before = Vehicle::health;
            Vehicle::ApplyDamage(std::ceil(damage * GameController::zombiePowerRatio), std::string_view("explode"));
            HazardTally::Add(tally, before - Vehicle::health);
        }
        if ((explodeForceLayer & (1 << layer)) != 0)
            if (auto* rb = g->GetComponent<Rigidbody>()) rb->AddExplosionForce(power, at, radius, upwardsModifier);
    }
}

} // namespace game
