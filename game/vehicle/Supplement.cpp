/*
 * Flies a pack onto its target in physics steps and pays out its content at the first touch of a
 * vehicle collider. FollowTarget fixes the start point, FixedUpdate blends from there to where the
 * target is now, and OnTriggerEnter leads to Collect. Health, fuel and ammunition are added
 * straight to Vehicle's shared values, while a loot amount is only handed to the supplementTaken
 * hook. Hooks in VehicleRunLink may be unset, so each is tested before it is called.
 */
#include "game/vehicle/Supplement.h"

#include "game/audio/AudioBox.h"
#include "game/vehicle/Bar.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/physics/Collider.h"
#include "engine/ui/FloatingNumber.h"

#include <algorithm>

namespace game {

using namespace engine;

namespace {
// Built on first use, so a pack constructed during static initialisation still finds a live list.
std::vector<Supplement*>& Registry() {
    static std::vector<Supplement*> all;
    return all;
}
} // namespace

Supplement::Supplement() { Registry().push_back(this); }

Supplement::~Supplement() { std::erase(Registry(), this); }

// This is the live list, not a copy: creating or destroying a pack while looping over it
// invalidates the iterators.
const std::vector<Supplement*>& Supplement::All() { return Registry(); }

void Supplement::FollowTarget(GameObject* target) {
    followTarget = target;
    startPos = transform()->position();
}

void Supplement::Update() {
    // A finished run clears the road. The pack goes whole, so that none is left hanging
    // in mid-flight as scenery.
    if (VehicleRunLink::IsFinished()) Destroy(gameObject());
}

void Supplement::FixedUpdate() {
    // Physics steps can come before the next Update, so the finish is tested here as well.
    if (VehicleRunLink::IsFinished()) {
        Destroy(gameObject());
        return;
    }
    GameObject* target = followTarget.get();
    if (!target) return;
    // a flight of no length lands at once
    t = followSpeed > 0 ? t + Time::fixedDeltaTime / followSpeed : 1;
    // The end point is read anew each step, so the path bends after a moving vehicle. With
    // followSpeed 2 and a step of 0.02 s, t grows by 0.01 and the flight takes 100 steps.
    Vector3 end = target->transform()->position() + Vector3{0, 1, 0};
    transform()->SetPosition(Vector3::Lerp(startPos, end, std::clamp(t, 0.0f, 1.0f)));
}

void Supplement::OnTriggerEnter(Collider* other) {
    if (!other || consumed_ || !IsVehicleLayer(other->gameObject()->layer)) return;
    if (VehicleRunLink::IsFinished()) return;
    Collect();
}

void Supplement::Collect() {
    // several of the vehicle's colliders may touch the pack in one step: it gives once
    consumed_ = true;
    const int kind = static_cast<int>(type);
    const ui::FloatingNumberTemplate* look =
        VehicleRunLink::supplementNumber ? VehicleRunLink::supplementNumber(kind) : nullptr;
    int loot = 0;
    if (type == Type::Loot) {
        const int reward = VehicleRunLink::lootPackReward ? VehicleRunLink::lootPackReward() : 0;
        // The fraction is cut off: a reward of 101 at factor 0.5 pays 50.
        loot = LootFor(reward, Random::Range(0.5f, 1.0f));
        if (look) {
            ui::RectTransform* hud = VehicleRunLink::hudLayer ? VehicleRunLink::hudLayer() : nullptr;
            if (hud) ui::FloatingNumber::Spawn(*look, loot, hud, {0, 0});
            else ui::FloatingNumber::Spawn(*look, loot, transform()->position());
        }
    } else {
        float* resource = type == Type::Repair ? &Vehicle::health : type == Type::Fuel ? &Vehicle::fuel : &Vehicle::ammo;
        const float base = type == Type::Repair ? Vehicle::baseHealth
                           : type == Type::Fuel ? Vehicle::baseFuel
                                                : Vehicle::baseAmmo;
        // With a base of 300 the gain is 60; at 270 health the clamp below stops at 300.
        const float gain = Gain(base);
        // the number shows the whole gain, also when the resource is nearly full
        if (look) ui::FloatingNumber::Spawn(*look, gain, transform()->position());
        if (Bar* bar = VehicleRunLink::supplementBar ? VehicleRunLink::supplementBar(kind) : nullptr) bar->Jump();
        *resource = std::clamp(*resource + gain, 0.0f, std::max(0.0f, base));
    }
    if (VehicleRunLink::supplementTaken) VehicleRunLink::supplementTaken(kind, loot);
    AudioBox::Play("ui/reward_supplement");
    gameObject()->SetActive(false);
    Destroy(gameObject());
}

} // namespace game
