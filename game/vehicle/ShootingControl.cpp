/*
 * Turns mouse, finger and gamepad input into a position of the aiming sign, and that position into
 * the gun's direction and trigger. Input handlers only move the sign and set isDrag, which means
 * that the player wants to fire. Update then casts a ray through the sign, stores the hit in
 * point, which the rocket skill also reads, and turns the gun there. While isDrag holds, a target
 * in the box around the ray pulls the trigger, and with auto lock-on it can take over the aim.
 * Nothing is aimed until SetGun has found the gun.
 */
#include "game/vehicle/ShootingControl.h"

#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

namespace {

/// below this half extent the target box is a plain ray (accuracy 1)
constexpr float kThinBox = 1e-4f;

} // namespace

float ShootingControl::Sensitivity() const { return aimingSensitivity ? aimingSensitivity->value() : kDefaultSensitivity; }

float ShootingControl::Accuracy() const {
    // The clamp keeps the target box's half extent, 1 minus this, within 0 to 1.
    return std::clamp(aimingAccuracy ? aimingAccuracy->value() : kDefaultAccuracy, 0.0f, 1.0f);
}

bool ShootingControl::AutoLockonOn() const { return (autoLockon ? autoLockon->value() : kDefaultAutoLockon) > 0; }

void ShootingControl::Start() {
    Instance = this;
    Invoke("SetGun", 0.5f);
    if (aimingSign) {
        aimingSignDefaultColor = aimingSign->color;
        aimingSignRect = aimingSign->GetComponent<ui::RectTransform>();
    }
    lastMouse_ = Input::mousePosition();
}

void ShootingControl::OnDestroy() {
    // A control that has since taken over Instance must not be unregistered by the old one.
    if (Instance == this) Instance = nullptr;
}

void ShootingControl::SetGun() {
    Vehicle* vehicle = VehicleRunLink::PlayerVehicle();
    Transform* weapons = vehicle ? vehicle->transform()->Find("ModuleList/Weapon") : nullptr;
    if (weapons) {
        for (int i = 0; i < weapons->childCount(); ++i) {
            GameObject* module = weapons->GetChild(i)->gameObject();
            if (!module->activeSelf()) continue;
            // the gun sits on the module or on its turning part
            gun = module->GetComponentInChildren<Gun>();
            break;
        }
    }
    // Without a gun in the first active weapon module the whole object is switched off, and its
    // updates end with it.
    if (!gun) gameObject()->SetActive(false);
}

void ShootingControl::UpdateAimingSignSize() {
    if (!aimingSignRect) return;
    // An accuracy of 0.75 gives a sign a quarter of kSignSize wide.
    const float size = (1 - Accuracy()) * kSignSize;
    aimingSignRect->SetSizeDelta({size, size});
}

Vector2 ShootingControl::SignPosition() const {
    if (!aimingSignRect) return {};
    Vector3 p = aimingSignRect->transform()->position();
    return {p.x, p.y};
}

void ShootingControl::MoveSign(Vector2 screen) {
    if (!aimingSignRect) return;
    // Clamping does not remove a NaN, which would stay in the sign's position and spoil every
    // later relative move.
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return;
    const float x = std::clamp(screen.x, 0.0f, static_cast<float>(Screen::width()));
    const float y = std::clamp(screen.y, 0.0f, static_cast<float>(Screen::height()));
    Transform* t = aimingSignRect->transform();
    t->SetPosition({x, y, t->position().z});
}

void ShootingControl::OnPointerDown(ui::PointerEventData& e) {
    isDrag = true;
    // Negative ids are the mouse. A finger's press leaves the sign in place, since a finger only
    // pushes it.
    if (e.pointerId < 0) MoveSign(e.position);
}

void ShootingControl::OnPointerUp(ui::PointerEventData&) { isDrag = false; }

void ShootingControl::OnDrag(ui::PointerEventData& e) {
    // the mouse places the sign where it points; a finger pushes it by its movement,
    // so that the finger does not cover what it aims at
    if (e.pointerId < 0) {
        MoveSign(e.position);
        return;
    }
    MoveSign(SignPosition() + e.delta * (Sensitivity() * 6));
}

void ShootingControl::OnInitializePotentialDrag(ui::PointerEventData& e) { e.useDragThreshold = false; }

void ShootingControl::DesktopInput() {
    const Vector2 mouse = Input::mousePosition();
    // Only real movement counts, so a resting mouse does not pull back a sign moved by the stick.
    if (Input::touchCount() == 0 && (mouse.x != lastMouse_.x || mouse.y != lastMouse_.y)) MoveSign(mouse);
    lastMouse_ = mouse;

    if (!Input::gamepadConnected()) return;
    Vector2 stick{Input::GetGamepadAxis(GamepadAxis::RightX), Input::GetGamepadAxis(GamepadAxis::RightY)};
    if (stick.magnitude() > kStickDeadZone) {
        // Measured in screen heights per second, so the sign crosses the screen equally fast at
        // every resolution.
        const float speed = kStickSpeed * static_cast<float>(Screen::height()) * Sensitivity();
        MoveSign(SignPosition() + stick * (speed * Time::unscaledDeltaTime));
    }
    const bool trigger = Input::GetGamepadAxis(GamepadAxis::TriggerRight) > 0.5f;
    // Only a change of the trigger is passed on, so a released one does not cancel a drag by mouse
    // or finger.
    if (trigger != padTrigger_) isDrag = trigger;
    padTrigger_ = trigger;
}

bool ShootingControl::TargetInBox(const Ray& ray, float distance, RaycastHit& hit) const {
    const float half = 1 - Accuracy();
    // With an accuracy of 0.8 the box reaches 0.2 to each side; at full accuracy it has no size
    // left and a ray does the work.
    if (half < kThinBox) return Gun::ShotRaycast(ray.origin, ray.direction, hit, distance, shootingLayer);
    const Vector3 extents(half, half, half);
    if (!Physics::BoxCast(ray.origin, extents, ray.direction, hit, Quaternion::identity(), distance, shootingLayer,
                          QueryTriggerInteraction::Collide))
        return false;
    if (Gun::Stops(hit.collider)) return true;
    for (const RaycastHit& h : Physics::BoxCastAll(ray.origin, extents, ray.direction,
                                                   Quaternion::identity(), distance, shootingLayer,
                                                   QueryTriggerInteraction::Collide)) {
        if (!Gun::Stops(h.collider)) continue;
        hit = h;
        return true;
    }
    return false;
}

void ShootingControl::Update() {
    DesktopInput();
    if (!gun) return;
    UpdateAimingSignSize();
    // Cleared before the camera test, so a frame without a camera cannot leave the gun firing.
    gun->isTriggered = false;

    Camera* cam = Camera::main();
    if (!cam) return;
    const Vector2 sign = SignPosition();
    const Ray ray = cam->ScreenPointToRay({sign.x, sign.y, 0});
    const float range = VehicleRunLink::Visibility() > 0 ? VehicleRunLink::Visibility() : Physics::kInfinity;
    RaycastHit aim;
    const bool aimed = Gun::ShotRaycast(ray.origin, ray.direction, aim, range, aimingLayer);
    // On a miss both point and the gun's direction stay as they were.
    if (aimed) {
        point = aim.point;
        gun->transform()->LookAt(point);
    }

    const bool lockon = AutoLockonOn();
    if (isDrag) {
        RaycastHit target;
        // The box reaches 5 beyond the aimed point, so an aim at 40 searches up to 45. With
        // nothing aimed at, only the nearest 5 are searched.
        if (TargetInBox(ray, aimed ? aim.distance + 5 : 5, target)) {
            Transform* struck = target.transform ? target.transform : target.collider->transform();
            if (lockon) {
                // Parts that share a lockonObject count as one target, so sweeping across them
                // does not switch the lock.
                HitReceiver* receiver = struck->gameObject()->GetComponent<HitReceiver>();
                if (receiver && receiver->lockonObject &&
                    (!lockedReceiver || lockedReceiver->lockonObject != receiver->lockonObject))
                    lockedReceiver = receiver;
            }
            gun->isTriggered = true;
        }
    }

    // The lock outlasts both the box hit and the drag: the gun keeps following the target, but
    // fires only while isDrag is set. This second LookAt overrides the one toward point.
    if (lockon && lockedReceiver) {
        if (isDrag) gun->isTriggered = true;
        if (aimingSign) aimingSign->color = aimingSignAutoLockingColor;
        if (GameObject* target = lockedReceiver->lockonObject.get()) {
            const Vector3 at = target->transform()->position();
            const Vector3 screen = cam->WorldToScreenPoint(at);
            if (crosshair) {
                Transform* c = crosshair->transform();
                c->SetPosition({screen.x, screen.y, c->position().z});
            }
            gun->transform()->LookAt(at);
        } else {
            // A target that gave up its lockonObject is released here, and free aiming resumes
            // next frame.
            lockedReceiver = nullptr;
        }
        return;
    }
    if (aimingSign) aimingSign->color = aimingSignDefaultColor;
    if (crosshair && aimingSignRect) {
        Transform* c = crosshair->transform();
        c->SetPosition({sign.x, sign.y, c->position().z});
    }
}

void ShootingControl::FixedUpdate() {
    if (!gun || !crosshair) return;
    // Positions are set outright from the spread: a space of 10 and a deviation of 0.5 put each
    // arm at 10.5, replacing whatever offset it had.
    for (const Ref<ui::Image>& arm : crosshair->symbols)
        if (arm) arm->transform()->SetLocalPosition({0, crosshair->space + gun->deviation, 0});
}

} // namespace game
