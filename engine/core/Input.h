#pragma once
// Device state for the frame, independent of the window library. The platform layer
// writes it (SDL events, a bot, a test); the UI and the game read it.

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

enum class Key {
    None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Up, Down, Left, Right, Space, Return, Escape, Backspace, Delete, Tab, LeftShift, RightShift,
    LeftControl, RightControl, LeftAlt, RightAlt, Home, End,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton { South, East, West, North, Start, Back, LeftShoulder, RightShoulder, Count };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
struct Touch {
    int fingerId = 0;
    /// pixels, origin at the bottom left of the window
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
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

    /// text typed this frame, UTF-8
    static const std::string& inputString();

    /// window size in pixels
    static Vector2 screenSize();

    // ---- written by the platform layer ----
    /// clears the per-frame edges (down/up, text, touches ended); call before feeding events
    static void BeginFrame();
    static void SetKey(Key k, bool down);
    static void SetMousePosition(Vector2 p);
    static void SetMouseButton(int button, bool down);
    static void AddScroll(Vector2 d);
    static void SetTouches(std::vector<Touch> t);
    static void SetGamepadConnected(bool on);
    static void SetGamepadAxis(GamepadAxis a, float v);
    static void SetGamepadButton(GamepadButton b, bool down);
    static void AddText(const std::string& utf8);
    static void SetScreenSize(Vector2 size);
    /// everything up, nothing typed (a new runtime, tests)
    static void Reset();
};

} // namespace engine
