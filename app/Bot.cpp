#include "app/Bot.h"

#include "game/run/GameController.h"
#include "game/run/ReplayRecorder.h"
#include "game/enemies/Character.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

namespace deadline::app {

using namespace engine;

Vector2 Bot::Steer(Vector3 position, Vector3 velocity) {
    // aim at a point on the centre line ahead; farther ahead at speed, so it does not weave
    float ahead = std::clamp(8 + 0.6f * std::max(0.0f, velocity.z), 8.0f, 30.0f);
    float x = -position.x - 0.35f * velocity.x;
    Vector2 v{x / ahead, 1};
    return v.magnitude() > 1 ? v / v.magnitude() : v;
}

void Bot::Attach(Runtime& runtime) {
    Input::SetGamepadConnected(true);
    runtime.AddHook(Phase::FrameStart, [this] { Step(); });
}

void Bot::Step() {
    // the window reads the real controllers before every frame; the bot's pad stays plugged in
    Input::SetGamepadConnected(true);
    Vector2 stick{};
    game::GameController* gc = game::GameController::Instance;
    VehicleController* c = game::Vehicle::controller.get();
    Rigidbody* body = c ? c->rigidbody() : nullptr;
    if (gc && body && !game::GameController::isFinished && !game::GameController::isGameover) {
        if (gc->resetBtn && gc->resetBtn->activeInHierarchy()) {
            if (auto* b = gc->resetBtn->GetComponent<ui::Button>()) {
                game::ReplayRecorder::NotePress(b->gameObject());
                b->Press();
                ++resets_;
            }
        }
        const float dt = Time::deltaTime;
        const float speed = body->velocity().magnitude();
        if (reverseLeft_ > 0) {
            // back straight out, then try again
            reverseLeft_ -= dt;
            stick = {0, -1};
        } else {
            stick = Steer(body->position(), body->velocity());
            // near the top speed the engine adds little but still burns fuel: coast, steering with a light touch
            if (c->forwardSpeed() > kCruiseShare * c->maxForwardSpeed) stick = stick.normalized() * kCoastStick;
            stuckTime_ = speed < 0.8f ? stuckTime_ + dt : 0;
            if (stuckTime_ > 2) {
                stuckTime_ = 0;
                reverseLeft_ = 1.5f;
            }
        }
    }
    Input::SetGamepadAxis(GamepadAxis::LeftX, stick.x);
    Input::SetGamepadAxis(GamepadAxis::LeftY, stick.y);
    Aim();
}

void Bot::Aim() {
    game::ShootingControl* aim = game::ShootingControl::Instance;
    VehicleController* c = game::Vehicle::controller.get();
    Camera* cam = Camera::main();
    bool fire = false;
    if (aim && aim->gun && c && c->rigidbody() && cam && !game::GameController::isFinished &&
        !game::GameController::isGameover && game::GameController::visibility > 0) {
        const Vector3 from = c->rigidbody()->position();
        Physics::OverlapSphereNonAlloc(from, game::GameController::visibility, nearby_,
                                       1 << game::Character::kAliveLayer);
        candidates_.clear();
        for (Collider* col : nearby_) {
            auto* body = col->GetComponentInParent<game::Character>();
            if (!body || body->isDead || body->health <= 0) continue;
            const Vector3 at = col->bounds().center;
            if (at.z < from.z + 3) continue; // ahead only
            const Vector3 screen = cam->WorldToScreenPoint(at);
            if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > Screen::width() ||
                screen.y > Screen::height())
                continue;
            candidates_.push_back({Vector3::Distance(at, from), {screen.x, screen.y}});
        }
        std::stable_sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        for (const Candidate& candidate : candidates_) {
            // only where a press reaches the aiming area, never a button above it
            auto under = ui::EventSystem::Get().RaycastAll(candidate.screen);
            if (under.empty() || under.front().gameObject != aim->gameObject()) continue;
            Input::SetMousePosition(candidate.screen);
            fire = true;
            break;
        }
    }
    Input::SetMouseButton(0, fire);
    if (fire) ++aimedFrames_;
}

} // namespace deadline::app
