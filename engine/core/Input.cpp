/*
 * Turns pushed events into one device state that the getters read back. Push is the common path
 * for keys, pointers, scrolling, pad buttons, axes and text: it rounds the values, drops what is
 * invalid or changes nothing, updates the state and then lists the event. The touch list, the
 * pad's connected flag and the screen size are also written directly by their setters, without an
 * event. BeginFrame has to run before a frame's events are pushed, because it clears the edges and
 * the list. Swap and HeldEvents let a recording or replay set the state aside or rebuild it.
 */
#include "engine/core/Input.h"

#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);
constexpr size_t kAxes = static_cast<size_t>(GamepadAxis::Count);
constexpr size_t kButtons = static_cast<size_t>(GamepadButton::Count);

// Arrays are indexed by enum value. Each held array is paired with two edge arrays that last until
// BeginFrame. The empty braces matter: Reset assigns a fresh State and relies on them to have
// everything up.
struct State {
    std::array<bool, kKeys> key{}, keyDown{}, keyUp{};
    Vector2 mouse;
    std::array<bool, 3> mouseButton{}, mouseDown{}, mouseUp{};
    Vector2 scroll;
    std::vector<Touch> touches;
    bool pad = false;
    std::array<float, kAxes> axis{};
    std::array<bool, kButtons> button{}, buttonDown{}, buttonUp{};
    std::string text;
    std::vector<InputEvent> events;
    Vector2 screen{1280, 720};
};
State s;

// A frame's list is bounded so that a flood of events (or a loop that never begins
// a frame) cannot grow it without end; the state still follows every event.
constexpr size_t kMaxEventsPerFrame = 4096;

// Does no range check, so Push tests ValidKey first. Key::None maps to slot 0, which stays false
// because Push rejects that key.
size_t K(Key k) { return static_cast<size_t>(k); }
bool ValidMouse(int b) { return b >= 0 && b < 3; }
bool ValidKey(Key k) { return k > Key::None && k < Key::Count; }

// The pointer goes into the vector, so it is good only until a touch is added or erased.
Touch* FindTouch(int id) {
    for (Touch& t : s.touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

// Deltas add up within a frame: down at x 100, then moves to 104 and 110, leaves a delta of 10 and
// the phase still Began, so the game sees the start of the touch before any movement phase.
void ApplyTouch(const InputEvent& e) {
    Touch* t = FindTouch(e.pointerId);
    if (e.type == InputEventType::PointerDown) {
        // a finger id that comes back in the frame it ended starts a new touch
        if (t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled) return;
        // Drops the ended entry so that an id appears once in the list. After this, t no longer
        // points at that touch and must not be used.
        if (t) std::erase_if(s.touches, [&](const Touch& o) { return o.fingerId == e.pointerId; });
        s.touches.push_back({e.pointerId, e.position, {}, TouchPhase::Began});
        return;
    }
    // A move or release for a finger that is not down has no touch to change.
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    // Must come before the position is overwritten, since the step is measured from the old one.
    t->deltaPosition += e.position - t->position;
    t->position = e.position;
    // The ended touch stays listed until the next BeginFrame, which gives the game one frame to
    // see the release.
    if (e.type == InputEventType::PointerUp) t->phase = TouchPhase::Ended;
    else if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

} // namespace

InputEvent InputEvent::KeyEvent(Key k, bool down) {
    InputEvent e;
    e.type = down ? InputEventType::KeyDown : InputEventType::KeyUp;
    e.key = k;
    return e;
}

InputEvent InputEvent::Pointer(InputEventType type, int pointerId, Vector2 position, int mouseButton) {
    InputEvent e;
    e.type = type;
    e.pointerId = pointerId;
    e.position = position;
    e.mouseButton = mouseButton;
    return e;
}

InputEvent InputEvent::Button(GamepadButton b, bool down) {
    InputEvent e;
    e.type = down ? InputEventType::ButtonDown : InputEventType::ButtonUp;
    e.button = b;
    return e;
}

InputEvent InputEvent::AxisEvent(GamepadAxis a, float v) {
    InputEvent e;
    e.type = InputEventType::Axis;
    e.axis = a;
    e.value = v;
    return e;
}

bool Input::GetKey(Key k) { return s.key[K(k)]; }
bool Input::GetKeyDown(Key k) { return s.keyDown[K(k)]; }
bool Input::GetKeyUp(Key k) { return s.keyUp[K(k)]; }

// Opposite keys cancel: D with A gives 1 - 1 = 0. D with the right arrow still gives 1, as the
// pair counts once. Any other axis name, including a different letter case, gives 0.
float Input::GetAxisRaw(const std::string& axis) {
    if (axis == "Horizontal")
        return (GetKey(Key::D) || GetKey(Key::Right) ? 1.0f : 0.0f) - (GetKey(Key::A) || GetKey(Key::Left) ? 1.0f : 0.0f);
    if (axis == "Vertical")
        return (GetKey(Key::W) || GetKey(Key::Up) ? 1.0f : 0.0f) - (GetKey(Key::S) || GetKey(Key::Down) ? 1.0f : 0.0f);
    return 0;
}

Vector2 Input::mousePosition() { return s.mouse; }
// The range test runs first and stops the lookup, so an unknown button reads as not pressed.
bool Input::GetMouseButton(int b) { return ValidMouse(b) && s.mouseButton[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) { return ValidMouse(b) && s.mouseDown[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return ValidMouse(b) && s.mouseUp[static_cast<size_t>(b)]; }
Vector2 Input::mouseScrollDelta() { return s.scroll; }
// This is the live list, not a copy: later pushes, BeginFrame and Swap change what the reference
// shows.
const std::vector<Touch>& Input::touches() { return s.touches; }
bool Input::gamepadConnected() { return s.pad; }
float Input::GetGamepadAxis(GamepadAxis a) { return s.axis[static_cast<size_t>(a)]; }
bool Input::GetGamepadButton(GamepadButton b) { return s.button[static_cast<size_t>(b)]; }
bool Input::GetGamepadButtonDown(GamepadButton b) { return s.buttonDown[static_cast<size_t>(b)]; }
bool Input::GetGamepadButtonUp(GamepadButton b) { return s.buttonUp[static_cast<size_t>(b)]; }
const std::vector<InputEvent>& Input::events() { return s.events; }
const std::string& Input::inputString() { return s.text; }
Vector2 Input::screenSize() { return s.screen; }

// Held keys, buttons, axes and the mouse position are left alone, so a key held over from the last
// frame still answers GetKey while GetKeyDown turns false.
void Input::BeginFrame() {
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.scroll = {};
    s.text.clear();
    s.events.clear();
    // Ended touches have to go before the loop below, which would otherwise mark them Stationary
    // and keep them for good.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

// In the switch, return drops the event and break lets it reach the list at the end. Rounding is
// done on a copy first, so the state and the listed event carry the same value.
void Input::Push(const InputEvent& pushed) {
    InputEvent e = pushed;
    // With 16 steps to a pixel, 10.03 becomes 160.48, rounds to 160 and is held as 10.0.
    if (e.IsPointer()) e.position = {QuantizePointer(e.position.x), QuantizePointer(e.position.y)};
    // Clamped before rounding, so 1.7 becomes exactly 1, while 0.3 becomes 1229/4096, about
    // 0.30005.
    if (e.type == InputEventType::Axis && std::isfinite(e.value)) e.value = QuantizeAxis(e.value < -1 ? -1 : (e.value > 1 ? 1 : e.value));
    switch (e.type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp: {
        if (!ValidKey(e.key)) return;
        const bool down = e.type == InputEventType::KeyDown;
        // A repeated down for a key already held, as keyboards send, makes neither an edge nor an
        // event.
        if (s.key[K(e.key)] == down) return;
        // Down and up in one frame set both edges and leave the key up, which is how a quick tap
        // stays visible.
        s.key[K(e.key)] = down;
        (down ? s.keyDown : s.keyUp)[K(e.key)] = true;
        break;
    }
    case InputEventType::PointerDown:
    case InputEventType::PointerMove:
    case InputEventType::PointerUp: {
        if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) return;
        // Ids from 0 up are fingers; a negative id takes the mouse path below.
        if (e.pointerId >= 0) {
            ApplyTouch(e);
            break;
        }
        // Button events move the mouse too, so a click is read at the place it happened.
        s.mouse = e.position;
        if (e.type == InputEventType::PointerMove) break;
        if (!ValidMouse(e.mouseButton)) return;
        const size_t i = static_cast<size_t>(e.mouseButton);
        const bool down = e.type == InputEventType::PointerDown;
        if (s.mouseButton[i] == down) return;
        s.mouseButton[i] = down;
        (down ? s.mouseDown : s.mouseUp)[i] = true;
        break;
    }
    case InputEventType::Scroll:
        if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) return;
        // Several wheel events in one frame add up; BeginFrame sets the sum back to zero.
        s.scroll += e.position;
        break;
    case InputEventType::ButtonDown:
    case InputEventType::ButtonUp: {
        const size_t i = static_cast<size_t>(e.button);
        // The cast to an unsigned type makes a negative enum value huge, so this one test rejects
        // both ends as well as Count.
        if (i >= kButtons) return;
        const bool down = e.type == InputEventType::ButtonDown;
        if (s.button[i] == down) return;
        s.button[i] = down;
        (down ? s.buttonDown : s.buttonUp)[i] = true;
        break;
    }
    case InputEventType::Axis: {
        const size_t i = static_cast<size_t>(e.axis);
        if (i >= kAxes) return;
        const float v = std::isfinite(e.value) ? (e.value < -1 ? -1 : (e.value > 1 ? 1 : e.value)) : 0;
        // Compared after rounding, so stick jitter that stays within one step adds no events.
        if (s.axis[i] == v) return;
        s.axis[i] = v;
        break;
    }
    case InputEventType::Text:
        s.text += e.text;
        break;
    }
    if (s.events.size() < kMaxEventsPerFrame) s.events.push_back(std::move(e));
}

void Input::SetKey(Key k, bool down) { Push(InputEvent::KeyEvent(k, down)); }

// Rounds before comparing because the stored position is already rounded; a raw 10.03 would differ
// from the held 10.0 and push a move on every call.
void Input::SetMousePosition(Vector2 p) {
    p = {QuantizePointer(p.x), QuantizePointer(p.y)};
    if (p != s.mouse) Push(InputEvent::Pointer(InputEventType::PointerMove, -1, p));
}

// The event carries the current mouse position, so set the position first when both change.
void Input::SetMouseButton(int b, bool down) {
    Push(InputEvent::Pointer(down ? InputEventType::PointerDown : InputEventType::PointerUp, -1, s.mouse, b));
}

void Input::AddScroll(Vector2 d) {
    InputEvent e;
    e.type = InputEventType::Scroll;
    e.position = d;
    Push(e);
}
void Input::SetTouches(std::vector<Touch> t) { s.touches = std::move(t); }
void Input::SetGamepadConnected(bool on) { s.pad = on; }
void Input::SetGamepadAxis(GamepadAxis a, float v) { Push(InputEvent::AxisEvent(a, v)); }
void Input::SetGamepadButton(GamepadButton b, bool down) { Push(InputEvent::Button(b, down)); }
void Input::AddText(const std::string& utf8) {
    if (utf8.empty()) return;
    InputEvent e;
    e.type = InputEventType::Text;
    e.text = utf8;
    Push(e);
}
void Input::SetScreenSize(Vector2 size) { s.screen = size; }
// Also puts the screen size back to 1280 by 720 and marks the pad as not connected.
void Input::Reset() { s = State{}; }

// Wraps State, which is private to this source file, so the header needs only a forward
// declaration.
struct InputState::Impl {
    State state;
};
InputState::InputState() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can only delete Impl where its full type is known.
InputState::~InputState() = default;

// After the call, getters and setters work on what `other` held, screen size and event list
// included. A second call with the same object swaps them back.
void Input::Swap(InputState& other) { std::swap(s, other.impl_->state); }

std::vector<InputEvent> Input::HeldEvents() {
    std::vector<InputEvent> out;
    // Starts at 1 because slot 0 is Key::None, which Push would reject.
    for (size_t k = 1; k < kKeys; ++k)
        if (s.key[k]) out.push_back(InputEvent::KeyEvent(static_cast<Key>(k), true));
    // A mouse still at the reset position needs no event.
    if (s.mouse != Vector2{}) out.push_back(InputEvent::Pointer(InputEventType::PointerMove, -1, s.mouse));
    for (int b = 0; b < 3; ++b)
        if (s.mouseButton[static_cast<size_t>(b)])
            out.push_back(InputEvent::Pointer(InputEventType::PointerDown, -1, s.mouse, b));
    // Lifted fingers are skipped; a held one is sent as a new press, so it comes back with phase
    // Began.
    for (const Touch& t : s.touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            out.push_back(InputEvent::Pointer(InputEventType::PointerDown, t.fingerId, t.position));
    for (size_t b = 0; b < kButtons; ++b)
        if (s.button[b]) out.push_back(InputEvent::Button(static_cast<GamepadButton>(b), true));
    for (size_t a = 0; a < kAxes; ++a)
        if (s.axis[a] != 0) out.push_back(InputEvent::AxisEvent(static_cast<GamepadAxis>(a), s.axis[a]));
    return out;
}

} // namespace engine
