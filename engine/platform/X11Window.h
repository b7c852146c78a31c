#pragma once
// What the X server says of a window, where SDL only reports what it asked for. Both
// answer without X11 (another video driver) in the way that changes nothing.

struct SDL_Window;

namespace engine::x11 {

/// the window's size as the X server has it; false when it is no X11 window
bool WindowSize(SDL_Window* window, int& width, int& height);
/// a window manager runs on the window's display (true when that cannot be told)
bool HasWindowManager(SDL_Window* window);

} // namespace engine::x11
