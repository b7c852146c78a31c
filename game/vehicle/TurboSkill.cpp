/*
 * Runs a boost between the "ActiveSkill" and "DectiveSkill" messages. The messages set the flags
 * and handle the sounds, while Update does the work each frame: it burns the shared fuel, pushes
 * the body and widens the view, or eases the view back when no boost runs.
 */
#include "game/vehicle/TurboSkill.h"

#include "game/audio/AudioBox.h"
#include "game/audio/AudioOption.h"
#include "game/vehicle/Skill.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"

namespace game {

using namespace engine;

void TurboSkill::Start() {
    if (engineFire) engineFire->SetActive(false);
    if (Camera* cam = Camera::main()) defaultFieldOfView = cam->fieldOfView;
}

void TurboSkill::ActiveSkill() {
    // Exact equality is reachable because Recharge clamps readiness to 1.
    if (Vehicle::skillReady != 1) return;
    active = true;
    if (Vehicle::fuel > 0) {
        isActived = true;
        AudioBox::Play(startAudioLocator);
        AudioOption loop;
        loop.loop = true;
        AudioBox::Play(runAudioLocator, loop);
    }
}

// Vehicle also broadcasts this on death, so it can come with no boost running; isActived then
// keeps the end sound from playing.
void TurboSkill::DectiveSkill() {
    active = false;
    AudioBox::Stop(runAudioLocator);
    if (isActived) AudioBox::Play(endAudioLocator);
    isActived = false;
}

void TurboSkill::Update() {
    if (!VehicleRunLink::PlayerVehicle()) return;
    Skill::Recharge(cooldown);
    Camera* cam = Camera::main();
    VehicleController* c = Vehicle::controller.get();
    Rigidbody* body = c ? c->rigidbody() : nullptr;
    if (active && Vehicle::fuel > 0) {
        // Set after Recharge, which would otherwise leave a little readiness at the end of each
        // boosting frame.
        Vehicle::skillReady = 0;
        if (engineFire) engineFire->SetActive(true);
        const float dt = Time::deltaTime;
        Vehicle::fuel -= fuelUse * dt;
        if (c) c->throttleInput = 1;
        if (body) {
            const float y = body->position().y;
            // a boost off the road (a jump) burns fast
            if (y > 5) Vehicle::fuel -= dt * fuelUse * (y - 4);
            // A body exists only if c does, so c needs no test here. With a top speed of 16 and
            // multiplier 1.5 the push ends at 24.
            if (body->velocity().magnitude() < c->maxForwardSpeed * speedUpMultiplier)
                body->SetVelocity(body->velocity() + body->transform()->forward() * 0.5f);
        }
        if (cam && cam->fieldOfView < kBoostFieldOfView) cam->fieldOfView += 0.1f;
    } else {
        if (cam && cam->fieldOfView > defaultFieldOfView) cam->fieldOfView -= 0.02f;
        // out whenever the boost is, even with no view to relax (no camera, or one
        // already back at its width)
        if (engineFire) engineFire->SetActive(false);
    }
}

} // namespace game
