// The window's events reach engine::Input the way the game reads them: keys, the
// mouse (y up, pointer -1), taps within one frame, text and game controller sticks.

#include "engine/platform/X11Window.h"
#include "tests/engine/platform/GLFixture.h"

#include <SDL.h>

using namespace engine;

namespace {

// Puts hand-made SDL events in the queue and lets PumpEvents hand them on. Each PumpEvents counts
// as one frame of input: edges, text and the event list last until the next call, while held keys
// stay. A test therefore pushes everything that should share a frame before it pumps.
class WindowInput : public testing_support::GLWorld {
protected:
    void SetUp() override {
        GLWorld::SetUp();
        if (IsSkipped()) return;
        // Opening the window can queue events of its own; dropping them leaves the first
        // PumpEvents with the test's events alone.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Fills in the scancode and leaves the key symbol at 0, so the key is known by its place on
    // the keyboard only. SDL_PushEvent copies the event, which is why a local one will do.
    static void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // x and y are SDL's, counted from the top left corner of the window.
    static void Button(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowInput, KeysAndTextArriveWithTheirEdges) {
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_UP, true);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // Two characters in three bytes of UTF-8, which shows that the text comes through by bytes and
    // is not cut to ASCII.
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "a\xc3\xa4");
    SDL_PushEvent(&t);
    ASSERT_TRUE(window->PumpEvents());
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1);
    EXPECT_EQ(Input::inputString(), "a\xc3\xa4");

    // Nothing was pushed since, so this frame shows what outlives a press: the held state does,
    // the edge and the text do not.
    ASSERT_TRUE(window->PumpEvents());
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKeyDown(Key::A)) << "the press is an edge of one frame";
    EXPECT_TRUE(Input::inputString().empty());

    Key(SDL_SCANCODE_A, false);
    ASSERT_TRUE(window->PumpEvents());
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_TRUE(Input::GetKeyUp(Key::A));
}

TEST_F(WindowInput, TheMouseCountsFromTheBottomAndATapWithinOneFrameKeepsBothEdges) {
    const int h = window->height();
    Button(30, 20, true);
    ASSERT_TRUE(window->PumpEvents());
    // Rows run from 0 to h - 1, so SDL's row 0 becomes h - 1 and row 20 becomes h - 1 - 20.
    EXPECT_EQ(Input::mousePosition(), (Vector2{30, static_cast<float>(h - 1 - 20)}));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 0) << "the mouse is a pointer of its own, not a touch";

    // A release, a whole second press and its release, all in one frame. The final state alone
    // would hide that press; the edges and the ordered event list have to keep it.
    Motion(40, 10);
    Button(40, 10, false);
    Button(41, 10, true);
    Button(41, 10, false);
    ASSERT_TRUE(window->PumpEvents());
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the second press of the frame";
    std::vector<InputEventType> types;
    for (const InputEvent& e : Input::events()) types.push_back(e.type);
    using T = InputEventType;
    // The first press was handed out by the frame before, so the list opens with the move.
    EXPECT_EQ(types, (std::vector<T>{T::PointerMove, T::PointerUp, T::PointerDown, T::PointerUp}));
    EXPECT_EQ(Input::events().back().position, (Vector2{41, static_cast<float>(h - 1 - 10)}));

    ASSERT_TRUE(window->PumpEvents());
    EXPECT_TRUE(Input::events().empty());
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(WindowInput, AFingerTapWithinOneFrameIsATouchThatEnds) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    // The same event goes in again with only its type changed, so finger and position match the
    // press.
    e.type = SDL_FINGERUP;
    SDL_PushEvent(&e);
    ASSERT_TRUE(window->PumpEvents());
    // The finger is already up, yet the touch stays for this one frame with the phase Ended and is
    // gone after the next pump.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
    // SDL gives finger positions as fractions from the top, so 0.25 down is 0.75 up, scaled by the
    // full height without the mouse's - 1.
    EXPECT_EQ(Input::touches()[0].position, (Vector2{0.5f * window->width(), 0.75f * window->height()}));
    ASSERT_EQ(Input::events().size(), 2u);
    EXPECT_EQ(Input::events()[0].type, InputEventType::PointerDown);
    // Press and release must carry the same id to be paired; which id that is does not matter
    // here.
    EXPECT_EQ(Input::events()[0].pointerId, Input::events()[1].pointerId);
    ASSERT_TRUE(window->PumpEvents());
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowInput, F11FillsTheDisplayAndBackTheDrawnSizeIsTheWindowsEachTime) {
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    // With equal sizes the checks below could not tell the two modes apart.
    if (display.w == kWidth && display.h == kHeight) GTEST_SKIP() << "the display is the window's size";
    // There and back twice, so a size left over from an earlier switch would show.
    const struct {
        bool fullscreen;
        int width, height;
    } steps[] = {{true, display.w, display.h}, {false, kWidth, kHeight}, {true, display.w, display.h}, {false, kWidth, kHeight}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fullscreen ? "fullscreen" : "windowed");
        Key(SDL_SCANCODE_F11, true);
        Key(SDL_SCANCODE_F11, false);
        ASSERT_TRUE(window->PumpEvents());
        ASSERT_TRUE(window->PumpEvents()); // the size events that follow the change
        EXPECT_EQ(window->fullscreen(), step.fullscreen);
        EXPECT_EQ(window->width(), step.width);
        EXPECT_EQ(window->height(), step.height);
        EXPECT_EQ(Input::screenSize(), (Vector2{static_cast<float>(step.width), static_cast<float>(step.height)}));
        // what the X server really gave the window, not what SDL asked for
        int realW = 0, realH = 0;
        // Compared only when the window's size can be had from X11.
        if (x11::WindowSize(SDL_GL_GetCurrentWindow(), realW, realH)) {
            EXPECT_EQ(realW, window->width());
            EXPECT_EQ(realH, window->height());
        }
    }
}

TEST_F(WindowInput, ControllerSticksHaveYUpAndQuitEndsTheLoop) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick y grows downwards, so the far negative end is full up and must arrive as +1.
    e.caxis.value = -32767;
    SDL_PushEvent(&e);
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // 16384 of 32767 is 0.50002, just over half, which the tolerance of 0.001 takes in.
    e.caxis.value = 16384;
    SDL_PushEvent(&e);
    ASSERT_TRUE(window->PumpEvents());
    EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::LeftY), 1, 1e-4f);
    EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::LeftX), 0.5f, 1e-3f);

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    // False is the sign to end the loop; the pumps before it all had to return true.
    EXPECT_FALSE(window->PumpEvents());
}

} // namespace
