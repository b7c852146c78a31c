/*
 * Aims a turret and barrel at ShootingControl::point each frame and fires one shell when the
 * "ActiveSkill" message arrives. Update first recharges Vehicle::skillReady, then turns the
 * turret, tilts the barrel and finally moves the machine gun to its mount, so the gun takes the
 * mount's position after the turn. ActiveSkill spends the shared readiness and ammunition that
 * Update and other vehicle code work on.
 */
#include "game/vehicle/TankSkill.h"

#include "game/audio/AudioBox.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Skill.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/physics/Physics.h"
#include "engine/physics/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

namespace {

/// -180..180
float Wrap(float deg) {
    // 270 becomes 450, then 90, then -90. fmod keeps the sign of its input, so -190 gives -10 and
    // needs the added turn to end at 170.
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

} // namespace

// Takes the first active weapon, so it relies on Vehicle::ApplyModule having already chosen the
// gun.
void TankSkill::Start() {
    Vehicle* v = VehicleRunLink::PlayerVehicle();
    if (!v) return;
    if (Transform* weapons = v->transform()->Find("ModuleList/Weapon"))
        for (int i = 0; i < weapons->childCount(); ++i)
            if (weapons->GetChild(i)->gameObject()->activeSelf()) {
                gunObject = weapons->GetChild(i)->gameObject();
                break;
            }
}

void TankSkill::Update() {
    // Silenced first, so that the early returns below leave no motor hum behind.
    if (turretAudioSource) turretAudioSource->volume = 0;
    if (!VehicleRunLink::PlayerVehicle()) return;
    Skill::Recharge(cooldown);
    const Vector3 aim = ShootingControl::point;
    // Too near an aim point leaves turret, barrel and gun as they are; the recharge above has
    // already run.
    if (barrel && Vector3::Distance(aim, barrel->transform()->position()) < kMinAimDistance) return;

    if (Transform* t = turret ? turret->transform() : nullptr) {
        const Vector3 to = aim - transform()->position();
        // a turn about the vertical axis only
        const float targetYaw = std::atan2(to.x, to.z) * 57.29578f;
        const Quaternion target = Quaternion::Euler(0, targetYaw, 0);
        t->SetRotation(Quaternion::RotateTowards(t->rotation(), target, kTurretSpeed * Time::deltaTime));
        // The turn was made in world space; dropping the local pitch and roll keeps the turret
        // flat on a tilted hull.
        t->SetLocalEulerAngles({0, t->localEulerAngles().y, 0});
        // Loudness follows the angle still to go: 2 degrees gives 0.4, 5 or more gives 1.
        if (turretAudioSource)
            turretAudioSource->volume =
                std::clamp(std::abs(Wrap(t->eulerAngles().y - targetYaw)) / 5.0f, 0.0f, 1.0f);
    }
    if (Transform* b = barrel ? barrel->transform() : nullptr) {
        b->LookAt(aim);
        b->SetLocalEulerAngles({b->localEulerAngles().x, 0, 0});
    }
    if (gunObject && gunPoint) gunObject->transform()->SetPosition(gunPoint->transform()->position());
}

void TankSkill::ActiveSkill() {
    // The exact comparison works because Recharge clamps to 1. Too little ammunition clicks even
    // during the recharge; a recharging cannon with enough ammunition stays silent.
    if (Vehicle::skillReady == 1 && Vehicle::ammo >= ammo) {
        if (flashPs && barrel) {
            // everything but the vehicle's own hull and the layer rays ignore
            const int mask = ~((1 << 2) | (1 << Vehicle::kPlayerLayer));
            RaycastHit hit;
            // Only the explosion depends on a hit; a shell into the sky still costs ammunition and
            // readiness.
            if (Physics::Raycast(flashPs->transform()->position(), barrel->transform()->forward(), hit, Physics::kInfinity,
                                 mask) &&
                explodePs)
                Instantiate(explodePs.get(), hit.point, Quaternion::identity());
        }
        if (flashPs) flashPs->Play();
        CameraShaker::ShakeAll(shakePreset);
        AudioBox::Play(fireAudioLocator);
        Vehicle::ammo -= ammo;
        if (VehicleController* c = Vehicle::controller.get())
            if (Rigidbody* rb = c->rigidbody())
                rb->AddExplosionForce(recoilForce, barrel ? barrel->transform()->position() : transform()->position(),
                                      kRecoilRadius);
        Vehicle::skillReady = 0;
    } else if (Vehicle::ammo < ammo) {
        AudioBox::Play(triggerAudioLocator);
    }
}

} // namespace game
