#pragma once
// Supplement: the pick-up pack on the road. It lies where the spawner put it until the
// vehicle's pick-up sphere reaches it; the vehicle then pulls it out of the scenery and
// calls FollowTarget, and the pack flies onto the vehicle in `followSpeed` seconds. When
// it touches one of the vehicle's own colliders (layers 3, 6, 17) it gives its content:
// a fifth of the full health, fuel or ammunition, or a random share of the stage's loot
// value in G, and goes away. A finished run takes every pack off the road.
//
// Template layout it relies on: this component on the root, the tag "Supplement" and a
// trigger collider on the root.

#include "engine/core/Engine.h"
#include "engine/render/effects/ParticleSystem.h"

#include <vector>

namespace game {

class Supplement : public engine::Behaviour {
public:
    enum class Type { Repair = 0, Fuel = 1, Ammo = 2, Loot = 3 };
    static constexpr int kTypes = 4;

    /// what the pack flies to; null while it lies on the road
    engine::Ref<engine::GameObject> followTarget;
    /// the pack's glow; nothing reads it
    engine::Ref<engine::ParticleSystem> effect;
    /// seconds of the flight
    float followSpeed = 1;
    /// flight progress; 1 = arrived
    float t = 0;
    /// where the flight began
    engine::Vector3 startPos{};
    Type type = Type::Repair;

    Supplement();
    ~Supplement() override;
    /// every Supplement that exists (packs on the road, in flight, in templates), in no
    /// useful order; for a quick look at whether any lies near before a physics query
    static const std::vector<Supplement*>& All();

    /// starts the flight (once: `t` is kept)
    void FollowTarget(engine::GameObject* target);

    /// the physics layers of the vehicle's own colliders
    static bool IsVehicleLayer(int layer) { return layer == 3 || layer == 6 || layer == 17; }
    /// what a repair, fuel or ammunition pack adds to a resource of full value `base`
    static float Gain(float base) { return 0.2f * base; }
    /// G a loot pack pays at a random factor 0.5..1 of the stage's `reward`
    static int LootFor(int reward, float factor) { return static_cast<int>(static_cast<float>(reward) * factor); }

    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;

    DEADLINE_METHODS(Supplement, engine::Behaviour, DEADLINE_METHOD(Supplement, FollowTarget))

private:
    void Collect();
    bool consumed_ = false;
};

} // namespace game
