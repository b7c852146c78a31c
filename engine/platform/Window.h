#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (GLEW loaded), and the
// events of keyboard, mouse, touch screen and game controllers pushed into
// engine::Input's event list once per frame, in the order they came. The mouse is
// pointer -1; fingers are touches numbered from 1.

#include <memory>
#include <string>

namespace engine {

struct WindowDef {
    std::string title = "Deadline";
    /// pixels
    int width = 1280, height = 720;
    bool resizable = true;
    bool vsync = true;
    bool fullscreen = false;
    /// not shown on the desktop (tests, screenshots)
    bool hidden = false;
};

class Window {
public:
    /// Opens the window and its context; null with `error` set when it cannot.
    static std::unique_ptr<Window> Open(const WindowDef& def, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Reads every pending event into engine::Input (BeginFrame first) and applies
    /// fullscreen and size requests from engine::Screen. False once the window was closed.
    bool PumpEvents();
    void SwapBuffers();
    /// drawable size in pixels
    int width() const;
    int height() const;
    void SetFullscreen(bool on);
    /// typed text arrives (Input::inputString) only while on; off at first
    void SetTextInput(bool on);
    bool fullscreen() const;
    /// the GL version the context got, e.g. "4.5 (Core Profile) Mesa 22.3.6"
    std::string glVersion() const;

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
