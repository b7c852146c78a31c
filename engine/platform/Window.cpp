/*
 * Opens an SDL2 window with an OpenGL context and turns SDL's events into the engine's input
 * events. Open builds an Impl that owns the window, the context and the controllers; its
 * destructor frees whatever exists by then, so the later error returns in Open need no cleanup of
 * their own. PumpEvents starts an input frame, drains the SDL queue through the translation
 * helpers, then applies fullscreen and size requests. Impl's width and height are shared state:
 * RefreshSize writes them and pointer positions are computed from them, so it has to run after a
 * size change.
 */
#include "engine/platform/Window.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/X11Window.h"
#include "engine/render/Screen.h"

#include <GL/glew.h>
#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace engine {

namespace {

// Letters, 1 to 9 and F1 to F12 are mapped by offset, which holds only while Key lists them in the
// same unbroken order as SDL: SDL_SCANCODE_C lies 2 past A and gives Key::A + 2. Scancodes name
// key positions, so the keyboard layout does not matter.
Key KeyOf(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
    // SDL numbers 0 after 9, so the range that starts at 1 does not reach it.
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_MINUS: case SDL_SCANCODE_KP_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: case SDL_SCANCODE_KP_PLUS: return Key::Equals;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    default: return Key::None;
    }
}

// Maps by position on the pad. For a button without an entry it returns false and leaves out
// unwritten, so the caller must check the result before reading it.
bool ButtonOf(uint8_t b, GamepadButton& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DPadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DPadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DPadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DPadRight; return true;
    default: return false;
    }
}

float AxisValue(uint8_t axis, int16_t raw) {
    // The raw range is lopsided: 32767 gives exactly 1, while -32768 lands just below -1 and is
    // clamped. Triggers, which SDL reports from 0 upward, come out as 0..1.
    float v = std::max(-1.0f, raw / 32767.0f);
    // sticks report y down; the game's axes have y up
    if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
    return v;
}

// Under AddressSanitizer: the GL driver and what it loaded stay in memory until exit,
// so that LeakSanitizer names them in its report (an unloaded library's frames have no
// name, and no suppression can match them).
void KeepLibrariesLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is listed with an empty name and is skipped; returning 0 keeps the
            // walk going.
            if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD loads nothing new, it only adds RTLD_NODELETE to a library already in memory.
    // The handles are dropped on purpose, as nothing is to be unloaded.
    for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool fullscreen = false;
    bool textInput = false;
    int width = 0, height = 0;
    // Keyed by instance id, because the removal event carries that id while the added event
    // carries a device index.
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    // touches in progress: SDL finger id -> ours (1, 2, ...)
    std::map<SDL_FingerID, int> fingers;
    // Counts up for the life of the window, so a finger put down again gets a fresh number.
    int nextFingerId = 1;

    // Controllers, context and window go before the subsystems they depend on. The null checks let
    // this run on an Impl that Open left half built.
    ~Impl() {
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }

    // the windowed size and place, brought back when fullscreen ends
    int windowedW = 0, windowedH = 0, windowedX = 0, windowedY = 0;
    // fullscreen made by hand: a borderless window over the display
    bool coverFullscreen = false;

    void RefreshSize() {
        SDL_GL_GetDrawableSize(window, &width, &height);
        // Without a window manager an X server never applies a fullscreen request: SDL then
        // reports the screen's size while the window keeps its own. Draw what is there.
        int rw = 0, rh = 0;
        // The size asked from X replaces SDL's answer only when the call succeeds with a positive
        // size; otherwise the drawable size stands.
        if (x11::WindowSize(window, rw, rh) && rw > 0 && rh > 0) {
            width = rw;
            height = rh;
        }
        Input::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    }

    Vector2 MousePoint(int x, int y) const {
        // SDL counts from the top left in window points; ours from the bottom left in pixels
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        // The scale is pixels per window point, 2 on a display with doubled density; max guards
        // the division against a zero size.
        float sx = static_cast<float>(dw) / std::max(1, ww), sy = static_cast<float>(dh) / std::max(1, wh);
        // The -1 makes the bottom row 0: at height 720 and scale 1, y = 0 becomes 719 and y = 719
        // becomes 0.
        return {x * sx, height - 1 - y * sy};
    }

    // The flag and Screen's state change only at the end, so the early returns after a failed
    // switch leave both as they were and a later call can try again.
    void SetFullscreen(bool on) {
        if (on == fullscreen) return;
        if (on) {
            // Read before the window is touched, since afterwards SDL would report the fullscreen
            // size and place.
            SDL_GetWindowSize(window, &windowedW, &windowedH);
            SDL_GetWindowPosition(window, &windowedX, &windowedY);
            if (!x11::HasWindowManager(window)) {
                // nobody would apply the request: cover the display with a borderless window
                SDL_Rect b;
                // The display index is negative when SDL cannot tell, and max then picks display
                // 0.
                if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &b) != 0) {
                    Log::Warning("Could not switch fullscreen: {}", SDL_GetError());
                    return;
                }
                SDL_SetWindowBordered(window, SDL_FALSE);
                SDL_SetWindowPosition(window, b.x, b.y);
                SDL_SetWindowSize(window, b.w, b.h);
                // Leaving has to undo the same method that was used to enter: SDL's own fullscreen
                // state was not changed on this path.
                coverFullscreen = true;
            } else if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                Log::Warning("Could not switch fullscreen: {}", SDL_GetError());
                return;
            }
        } else {
            if (coverFullscreen) {
                SDL_SetWindowBordered(window, SDL_TRUE);
                SDL_SetWindowPosition(window, windowedX, windowedY);
                coverFullscreen = false;
            } else if (SDL_SetWindowFullscreen(window, 0) != 0) {
                Log::Warning("Could not switch fullscreen: {}", SDL_GetError());
                return;
            }
            // SDL may go on reporting the screen's size after fullscreen ends
            if (windowedW > 0 && windowedH > 0) SDL_SetWindowSize(window, windowedW, windowedH);
        }
        fullscreen = on;
        Screen::SetFullScreenState(on);
        RefreshSize();
    }
};

std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string& error) {
    // Keeps SDL from making mouse events out of touches and touches out of mouse events, so one
    // press does not arrive as two pointers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video device: ") + SDL_GetError();
        return nullptr;
    }
    // controllers are a bonus: the game goes on without them
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info("Game controllers are not available: {}", SDL_GetError());

    // The constructor is private, so make_unique cannot reach it. From here on a return of nullptr
    // destroys w, and Impl's destructor cleans up.
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    Impl& I = *w->impl_;
    // Context attributes must be set before the window is created, because they take part in
    // choosing its pixel format.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= def.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    I.window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width,
                                def.height, flags);
    if (!I.window) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    I.context = SDL_GL_CreateContext(I.window);
    if (!I.context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // glewInit looks up functions through the current context, so the context is made current
    // first.
    SDL_GL_MakeCurrent(I.window, I.context);
    glewExperimental = GL_TRUE; // the core profile hides the extension strings GLEW looks for
    GLenum glew = glewInit();
    if (glew != GLEW_OK) {
        error = std::string("GLEW: ") + reinterpret_cast<const char*>(glewGetErrorString(glew));
        return nullptr;
    }
    glGetError(); // glewInit leaves GL_INVALID_ENUM behind on core profiles
    // Runs once the context exists, when the driver's libraries are loaded and can be found in the
    // list.
    KeepLibrariesLoaded();
    // The interval applies to the current context. A refusal matters only when vsync was wanted,
    // and even then the window opens.
    if (SDL_GL_SetSwapInterval(def.vsync ? 1 : 0) != 0 && def.vsync)
        Log::Info("No vsync on this display: {}", SDL_GetError());
    Screen::SetFullScreenState(false);
    float ddpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0) Screen::SetDpi(ddpi);
    I.RefreshSize();
    // opened windowed first, so that leaving fullscreen has a size to go back to
    if (def.fullscreen) I.SetFullscreen(true);
    // SDL may start with text input on; stopping it matches the textInput flag, which begins
    // false.
    SDL_StopTextInput();
    return w;
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Window::~Window() = default;

bool Window::PumpEvents() {
    Impl& I = *impl_;
    // Comes before any push, so that what is read below belongs to the new frame.
    Input::BeginFrame();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        // The loop goes on after a quit, so events queued behind it still reach Input.
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) I.RefreshSize();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            // Repeats are filtered out, or holding F11 would flip the mode over and over. The key
            // is still passed on as an ordinary key below.
            if (down && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) I.SetFullscreen(!I.fullscreen);
            Key k = KeyOf(e.key.keysym.scancode);
            // A held key yields one press and one release; repeated characters come through
            // SDL_TEXTINPUT instead.
            if (k != Key::None && !e.key.repeat) Input::Push(InputEvent::KeyEvent(k, down));
            break;
        }
        case SDL_TEXTINPUT: Input::AddText(e.text.text); break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Input::Push(InputEvent::Pointer(InputEventType::PointerMove, -1, I.MousePoint(e.motion.x, e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // Left is 0, right is 1, and the middle button shares 2 with any further ones.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : 2);
            Input::Push(InputEvent::Pointer(e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp,
                                            -1, I.MousePoint(e.button.x, e.button.y), b));
            break;
        }
        case SDL_MOUSEWHEEL: Input::AddScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)}); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions arrive as fractions from the top left, hence the flip: y = 0.25 on a
            // height of 720 becomes 540.
            Vector2 p{e.tfinger.x * I.width, (1 - e.tfinger.y) * I.height};
            auto it = I.fingers.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it == I.fingers.end()) it = I.fingers.emplace(e.tfinger.fingerId, I.nextFingerId++).first;
                Input::Push(InputEvent::Pointer(InputEventType::PointerDown, it->second, p));
                break;
            }
            // A move or release without a known press has no number to report and is dropped.
            if (it == I.fingers.end()) break;
            // Copied out first, because erasing the entry on release invalidates the iterator.
            const int id = it->second;
            if (e.type == SDL_FINGERUP) I.fingers.erase(it);
            Input::Push(InputEvent::Pointer(e.type == SDL_FINGERUP ? InputEventType::PointerUp : InputEventType::PointerMove, id, p));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // which is a device index here, good only for opening; the map key is the instance id
            // read from the opened controller.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (pad) {
                I.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                Log::Info("Game controller connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
            }
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = I.pads.find(e.cdevice.which);
            if (it != I.pads.end()) {
                SDL_GameControllerClose(it->second);
                I.pads.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // Indexed by SDL's axis number, so the order must stay that of SDL_GameControllerAxis;
            // the check against 6 matches the length of the table.
            static const GamepadAxis axes[] = {GamepadAxis::LeftX, GamepadAxis::LeftY, GamepadAxis::RightX,
                                               GamepadAxis::RightY, GamepadAxis::TriggerLeft, GamepadAxis::TriggerRight};
            if (e.caxis.axis < 6) Input::Push(InputEvent::AxisEvent(axes[e.caxis.axis], AxisValue(e.caxis.axis, e.caxis.value)));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton b;
            if (ButtonOf(e.cbutton.button, b)) Input::Push(InputEvent::Button(b, e.type == SDL_CONTROLLERBUTTONDOWN));
            break;
        }
        default: break;
        }
    }
    // Taken from the map after the queue is drained, so with two controllers, unplugging one still
    // leaves this true.
    Input::SetGamepadConnected(!I.pads.empty());

    bool wanted = false;
    // Fullscreen is settled before the size: when both are requested, a requested size replaces
    // the one restored on leaving fullscreen. While fullscreen, a size request is taken but not
    // applied.
    if (Screen::TakeFullScreenRequest(wanted) && wanted != I.fullscreen) I.SetFullscreen(wanted);
    int rw = 0, rh = 0;
    if (Screen::TakeResolutionRequest(rw, rh) && !I.fullscreen) {
        SDL_SetWindowSize(I.window, rw, rh);
        I.RefreshSize();
    }
    return open;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }
int Window::width() const { return impl_->width; }
int Window::height() const { return impl_->height; }
void Window::SetFullscreen(bool on) { impl_->SetFullscreen(on); }
bool Window::fullscreen() const { return impl_->fullscreen; }

void Window::SetTextInput(bool on) {
    // The flag mirrors SDL's state, so repeated calls with the same value do not restart text
    // input.
    if (on == impl_->textInput) return;
    impl_->textInput = on;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

std::string Window::glVersion() const {
    // glGetString returns null on failure, for example without a current context, and a
    // std::string must not be built from null.
    const GLubyte* v = glGetString(GL_VERSION);
    return v ? reinterpret_cast<const char*>(v) : "unknown";
}

} // namespace engine
