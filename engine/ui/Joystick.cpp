/*
 * Turns a finger's position, or keys and gamepad while no finger is down, into one direction.
 * Pointer events set held_ and touch_ and move the knob; Direction returns touch_ while held and
 * otherwise reads the devices afresh.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

namespace engine::ui {

RectTransform* Joystick::area() {
    if (RectTransform* b = background.get()) return b;
    auto* own = GetComponent<RectTransform>();
    return own ? own : gameObject()->AddComponent<RectTransform>();
}

Vector2 Joystick::Shape(Vector2 v, float zone) const {
    // Masked first, so an unused axis counts neither for the dead zone nor for the length. With
    // both axes, (1.5, 2) has length 2.5 and becomes (0.6, 0.8).
    if (axes == JoystickAxes::Horizontal) v.y = 0;
    if (axes == JoystickAxes::Vertical) v.x = 0;
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
    const float m = v.magnitude();
    if (m < zone || m == 0) return {};
    return m > 1 ? v / m : v;
}

Vector2 Joystick::Direction() const {
    if (held_) return touch_;
    Vector2 v{};
    if (keyboardInput) v += Vector2{Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical")};
    if (gamepadInput && Input::gamepadConnected()) {
        Vector2 pad{Input::GetGamepadAxis(GamepadAxis::LeftX), Input::GetGamepadAxis(GamepadAxis::LeftY)};
        // The pad is tested alone, so its dead zone does not swallow key input.
        if (pad.magnitude() >= gamepadDeadZone) v += pad;
    }
    return Shape(v, 0);
}

void Joystick::Follow(Vector2 screen) {
    RectTransform* a = area();
    const Rect r = a->rect();
    // Written with ! so that a NaN size returns as well.
    if (!(r.width > 0) || !(r.height > 0)) return;
    // measured in the area's own units, so scale and canvas factor drop out
    const Vector2 local = a->ScreenToLocalPoint(screen) - r.center();
    // In an area 200 wide, a finger 50 right of the centre reads 0.5 and puts the knob at 50 times
    // handleRange.
    touch_ = Shape({local.x / (r.width * 0.5f), local.y / (r.height * 0.5f)}, deadZone);
    if (RectTransform* h = handle.get()) h->SetAnchoredPosition(Scale(touch_, r.size() * 0.5f) * handleRange);
}

void Joystick::Release() {
    held_ = false;
    touch_ = {};
    if (RectTransform* h = handle.get()) h->SetAnchoredPosition({0, 0});
}

void Joystick::OnPointerDown(PointerEventData& e) {
    held_ = true;
    Follow(e.position);
}

void Joystick::OnDrag(PointerEventData& e) {
    if (held_) Follow(e.position);
}

void Joystick::OnPointerUp(PointerEventData&) { Release(); }
void Joystick::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }
void Joystick::OnDisable() { Release(); }

} // namespace engine::ui
