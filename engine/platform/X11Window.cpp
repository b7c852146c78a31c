// Kept apart from Window.cpp: Xlib's macros (None, Bool, Status) clash with our names.

#include "engine/platform/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(DEADLINE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Defined only when the build has X11 and SDL has its X11 driver; otherwise the stubs at the end
// are compiled.
#define DEADLINE_X11 1
#endif

namespace engine::x11 {

#ifdef DEADLINE_X11
namespace {
bool Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL checks this version before it fills the struct, so it has to be set first.
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
           info.info.x11.display != nullptr;
}
} // namespace

bool WindowSize(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    if (!Info(window, info)) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

bool HasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!Info(window, info)) return true;
    Display* d = info.info.x11.display;
    // an EWMH window manager names its check window on the root
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    // With only-if-exists passed as True, None means that no client has created the atom, so no
    // window manager can have published it.
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data);
    // A missing property also returns Success, but with type None and count 0, so the status alone
    // proves nothing.
    const bool found = status == Success && type == XA_WINDOW && count == 1 && data != nullptr;
    // Xlib allocated the buffer, so it is freed whichever way the checks went.
    if (data) XFree(data);
    return found;
}
#else
bool WindowSize(SDL_Window*, int&, int&) { return false; }
bool HasWindowManager(SDL_Window*) { return true; }
#endif

} // namespace engine::x11
