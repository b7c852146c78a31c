#include "engine/core/Input.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);
constexpr size_t kAxes = static_cast<size_t>(GamepadAxis::Count);
constexpr size_t kButtons = static_cast<size_t>(GamepadButton::Count);

struct State {
    std::array<bool, kKeys> key{}, keyDown{}, keyUp{};
    Vector2 mouse;
    std::array<bool, 3> mouseButton{}, mouseDown{}, mouseUp{};
    Vector2 scroll;
    std::vector<Touch> touches;
    bool pad = false;
    std::array<float, kAxes> axis{};
    std::array<bool, kButtons> button{}, buttonDown{};
    std::string text;
    Vector2 screen{1280, 720};
};
State s;

size_t K(Key k) { return static_cast<size_t>(k); }
bool ValidMouse(int b) { return b >= 0 && b < 3; }

} // namespace

bool Input::GetKey(Key k) { return s.key[K(k)]; }
bool Input::GetKeyDown(Key k) { return s.keyDown[K(k)]; }
bool Input::GetKeyUp(Key k) { return s.keyUp[K(k)]; }

float Input::GetAxisRaw(const std::string& axis) {
    if (axis == "Horizontal")
        return (GetKey(Key::D) || GetKey(Key::Right) ? 1.0f : 0.0f) - (GetKey(Key::A) || GetKey(Key::Left) ? 1.0f : 0.0f);
    if (axis == "Vertical")
        return (GetKey(Key::W) || GetKey(Key::Up) ? 1.0f : 0.0f) - (GetKey(Key::S) || GetKey(Key::Down) ? 1.0f : 0.0f);
    return 0;
}

Vector2 Input::mousePosition() { return s.mouse; }
bool Input::GetMouseButton(int b) { return ValidMouse(b) && s.mouseButton[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return ValidMouse(b) && s.mouseDown[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return ValidMouse(b) && s.mouseUp[static_cast<size_t>(b)]; }
Vector2 Input::mouseScrollDelta() { return s.scroll; }
const std::vector<Touch>& Input::touches() { return s.touches; }
bool Input::gamepadConnected() { return s.pad; }
float Input::GetGamepadAxis(GamepadAxis a) { return s.axis[static_cast<size_t>(a)]; }
bool Input::GetGamepadButton(GamepadButton b) { return s.button[static_cast<size_t>(b)]; }
bool Input::GetGamepadButtonDown(GamepadButton b) { return s.buttonDown[static_cast<size_t>(b)]; }
const std::string& Input::inputString() { return s.text; }
Vector2 Input::screenSize() { return s.screen; }

void Input::BeginFrame() {
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    s.buttonDown.fill(false);
    s.scroll = {};
    s.text.clear();
}

void Input::SetKey(Key k, bool down) {
    if (s.key[K(k)] == down) return;
    s.key[K(k)] = down;
    (down ? s.keyDown : s.keyUp)[K(k)] = true;
}

void Input::SetMousePosition(Vector2 p) { s.mouse = p; }

void Input::SetMouseButton(int b, bool down) {
    if (!ValidMouse(b)) return;
    size_t i = static_cast<size_t>(b);
    if (s.mouseButton[i] == down) return;
    s.mouseButton[i] = down;
    (down ? s.mouseDown : s.mouseUp)[i] = true;
}

void Input::AddScroll(Vector2 d) { s.scroll += d; }
void Input::SetTouches(std::vector<Touch> t) { s.touches = std::move(t); }
void Input::SetGamepadConnected(bool on) { s.pad = on; }
void Input::SetGamepadAxis(GamepadAxis a, float v) {
    s.axis[static_cast<size_t>(a)] = std::isfinite(v) ? (v < -1 ? -1 : (v > 1 ? 1 : v)) : 0;
}
void Input::SetGamepadButton(GamepadButton b, bool down) {
    size_t i = static_cast<size_t>(b);
    if (s.button[i] == down) return;
    s.button[i] = down;
    if (down) s.buttonDown[i] = true;
}
void Input::AddText(const std::string& utf8) { s.text += utf8; }
void Input::SetScreenSize(Vector2 size) { s.screen = size; }
void Input::Reset() { s = State{}; }

} // namespace engine
