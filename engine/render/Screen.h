#pragma once
// The screen the game draws to, and the scale of the 3D pass's render buffer.
//
// The platform layer writes the window size (through engine::Input) and reads the
// requests made here (fullscreen, a window size) once per frame.

#include <atomic>

namespace engine {

class Screen {
public:
    /// pixels of the window (1280 x 720 without one)
    static int width();
    static int height();
    /// dots per inch of the display (96 when unknown)
    static float dpi();
    static bool fullScreen();
    /// asks the window for fullscreen or windowed; the platform applies it next frame
    static void SetFullScreen(bool on);
    /// asks for a window size in pixels (and fullscreen or not)
    static void SetResolution(int width, int height, bool fullscreen);

    // ---- used by the platform layer ----
    static void SetDpi(float dpi);
    /// the state the window actually is in
    static void SetFullScreenState(bool on);
    /// true and the wanted state when a change was asked for since the last call
    static bool TakeFullScreenRequest(bool& wanted);
    /// true and the size when a window size was asked for since the last call
    static bool TakeResolutionRequest(int& width, int& height);
};

/// The render buffers of the 3D pass are `scale` x the window size; the result is
/// stretched to the window. The UI is always drawn at full size. The scale holds for
/// the process until changed.
class ScalableBufferManager {
public:
    /// both scales are clamped to [kMinScale, 1]; non-numbers are ignored
    static void ResizeBuffers(float widthScale, float heightScale);
    static float widthScaleFactor();
    static float heightScaleFactor();
    static constexpr float kMinScale = 0.1f;
};

} // namespace engine
