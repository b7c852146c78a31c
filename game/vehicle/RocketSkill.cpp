/*
 * Charges and launches rocket volleys and turns rocket hits into explosions. Update lets the
 * shared Vehicle::skillReady recharge, and ActiveSkill demands exactly 1 there plus enough
 * ammunition, then resets it to 0. The launch schedules RocketStop by name, so that method has to
 * stay registered in the class's method table.
 */
#include "game/vehicle/RocketSkill.h"

#include "game/audio/AudioBox.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Skill.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/physics/VehicleController.h"

namespace game {

using namespace engine;

void RocketSkill::Start() {
    if (rocketPs) defaultRocketSpeed = rocketPs->main.startSpeed.constant;
}

void RocketSkill::Update() {
    if (!VehicleRunLink::PlayerVehicle()) return;
    const Vector3 at = barrel ? barrel->transform()->position() : transform()->position();
    if (Vector3::Distance(ShootingControl::point, at) >= kMinAimDistance) Skill::Recharge(cooldown);
}

void RocketSkill::ActiveSkill() {
    if (Vehicle::skillReady != 1 || Vehicle::ammo < ammo || !rocketPs) return;
    rocketPs->Play();
    AudioBox::Play(soundGroup);
    float speed = 0;
    if (VehicleController* c = Vehicle::controller.get())
        if (Rigidbody* body = c->rigidbody()) speed = body->velocity().magnitude();
    // Built on the speed stored in Start, so volleys do not add up: 50 configured plus a vehicle
    // speed of 20 gives 70 every time.
    rocketPs->main.startSpeed = defaultRocketSpeed + speed;
    Invoke("RocketStop", time + 0.01f);
    Vehicle::ammo -= ammo;
    Vehicle::skillReady = 0;
}

void RocketSkill::RocketStop() {
    if (rocketPs) rocketPs->Stop();
}

void Rocket::Start() { rocketPs = GetComponent<ParticleSystem>(); }

void Rocket::OnParticleCollision(GameObject* other) {
    // Covers a collision reported before Start has run.
    if (!rocketPs) rocketPs = GetComponent<ParticleSystem>();
    if (!rocketPs || !explodePs) return;
    rocketPs->GetCollisionEvents(other, collisionEvents);
    for (const ParticleCollisionEvent& e : collisionEvents)
        Instantiate(explodePs.get(), e.intersection, Quaternion::identity());
}

} // namespace game
