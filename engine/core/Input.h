#pragma once
// Input for the frame, independent of the window library. The platform layer, a bot,
// a replay or a test push events (keys, pointer down/move/up, controller buttons and
// axes, scrolling, text); each is applied to the device state at once and kept, in
// order, in the frame's event list until the next BeginFrame. The state answers
// "is it held"; the edges (GetKeyDown, GetMouseButtonUp, ...) and the event list
// keep a press and a release that both happen within one frame, so a quick tap is
// never lost. The UI's event system walks the list.

#include "engine/core/Math.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class Key {
    None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Up, Down, Left, Right, Space, Return, Escape, Backspace, Delete, Tab, LeftShift, RightShift,
    LeftControl, RightControl, LeftAlt, RightAlt, Home, End,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Equals, Comma, Period, PageUp, PageDown,
    Count
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton {
    South, East, West, North, Start, Back, LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight, Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
struct Touch {
    int fingerId = 0;
    /// pixels, origin at the bottom left of the window
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class InputEventType : uint8_t {
    KeyDown, KeyUp,
    /// a pointer: the mouse (pointerId -1, with its button) or a finger (its id, >= 0)
    PointerDown, PointerMove, PointerUp,
    /// mouse wheel steps in `position`
    Scroll,
    ButtonDown, ButtonUp,
    /// a controller axis set to `value`
    Axis,
    /// UTF-8 in `text`
    Text,
};

struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    Key key = Key::None;
    /// -1 the mouse, otherwise the finger id of a touch
    int pointerId = -1;
    /// the mouse button of a mouse pointer event: 0 left, 1 right, 2 middle
    int mouseButton = 0;
    /// pixels, origin at the bottom left of the window (pointer events); steps (scroll)
    Vector2 position;
    GamepadButton button = GamepadButton::South;
    GamepadAxis axis = GamepadAxis::LeftX;
    float value = 0;
    std::string text;

    static InputEvent KeyEvent(Key k, bool down);
    static InputEvent Pointer(InputEventType type, int pointerId, Vector2 position, int mouseButton = 0);
    static InputEvent Button(GamepadButton b, bool down);
    static InputEvent AxisEvent(GamepadAxis a, float v);
    bool IsPointer() const {
        return type == InputEventType::PointerDown || type == InputEventType::PointerMove ||
               type == InputEventType::PointerUp;
    }
};

/// The whole device state of Input (held keys, pointers, pads, the frame's events), kept
/// aside: a replay player holds the viewer's input in one while the run it plays sees only
/// what was recorded, and swaps them round each frame.
class InputState {
public:
    InputState();
    ~InputState();
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

private:
    friend class Input;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Input {
public:
    /// Pointer positions are held in steps of 1/kPointerSteps pixel and controller axes in
    /// steps of 1/kAxisSteps, as pushed: what the game reads is exactly what a replay keeps,
    /// and a replay keeps it in few bytes.
    static constexpr int kPointerSteps = 16;
    static constexpr int kAxisSteps = 4096;
    /// (a negative zero comes out as zero: a replay keeps no sign of nothing)
    static float QuantizePointer(float v) { return std::round(v * kPointerSteps) / kPointerSteps + 0.0f; }
    static float QuantizeAxis(float v) { return std::round(v * kAxisSteps) / kAxisSteps + 0.0f; }

    static bool GetKey(Key k);
    static bool GetKeyDown(Key k);
    static bool GetKeyUp(Key k);
    /// "Horizontal" (A/D, left/right arrows) and "Vertical" (W/S, up/down arrows): -1, 0 or 1
    static float GetAxisRaw(const std::string& axis);

    /// pixels, origin at the bottom left of the window
    static Vector2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();

    static const std::vector<Touch>& touches();
    static int touchCount() { return static_cast<int>(touches().size()); }

    static bool gamepadConnected();
    /// -1..1 (y up is positive)
    static float GetGamepadAxis(GamepadAxis a);
    static bool GetGamepadButton(GamepadButton b);
    static bool GetGamepadButtonDown(GamepadButton b);
    static bool GetGamepadButtonUp(GamepadButton b);

    /// text typed this frame, UTF-8
    static const std::string& inputString();

    /// window size in pixels
    static Vector2 screenSize();

    /// the events pushed since BeginFrame, in the order they happened
    static const std::vector<InputEvent>& events();

    // ---- written by the platform layer ----
    /// Clears the per-frame edges, text, scroll and event list; touches that ended are
    /// dropped and the rest become stationary. Call before feeding a frame's events.
    static void BeginFrame();
    /// applies one event to the state and appends it to the frame's list
    static void Push(const InputEvent& e);
    // The setters below push the matching event when the state changes.
    static void SetKey(Key k, bool down);
    static void SetMousePosition(Vector2 p);
    static void SetMouseButton(int button, bool down);
    static void AddScroll(Vector2 d);
    /// replaces the touch list as a whole (no events; the event system compares states)
    static void SetTouches(std::vector<Touch> t);
    static void SetGamepadConnected(bool on);
    static void SetGamepadAxis(GamepadAxis a, float v);
    static void SetGamepadButton(GamepadButton b, bool down);
    static void AddText(const std::string& utf8);
    static void SetScreenSize(Vector2 size);
    /// everything up, nothing typed (a new runtime, tests)
    static void Reset();
    /// exchanges the whole state with `other` (a fresh InputState holds everything up)
    static void Swap(InputState& other);
    /// What is held now, as the events that bring a reset state to it: keys, mouse
    /// buttons and controller buttons down, the mouse's place, touches, axes off centre.
    /// A recording keeps them, since what was held before it began sent no event.
    static std::vector<InputEvent> HeldEvents();
};

} // namespace engine
