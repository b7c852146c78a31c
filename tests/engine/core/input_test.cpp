// The input layer's state kept aside and described as events: what a replay needs to
// begin where a recorded run began, and to keep a viewer's input out of the run it plays.

#include "engine/core/Input.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Fresh {
    Fresh() { Input::Reset(); }
    ~Fresh() { Input::Reset(); }
};

void HoldSome() {
    Input::SetKey(Key::W, true);
    Input::SetKey(Key::D, true);
    Input::SetMousePosition({321.5f, 200.25f});
    Input::SetMouseButton(0, true);
    Input::Push(InputEvent::Pointer(InputEventType::PointerDown, 2, {100, 90}));
    Input::SetGamepadButton(GamepadButton::RightShoulder, true);
    Input::SetGamepadAxis(GamepadAxis::LeftX, -0.75f);
    // pressed and let go again: nothing of it is held
    Input::SetKey(Key::Space, true);
    Input::SetKey(Key::Space, false);
}

} // namespace

TEST(Input, HeldEventsBringAResetStateToWhatIsHeld) {
    Fresh fresh;
    HoldSome();
    Input::BeginFrame();
    const std::vector<InputEvent> held = Input::HeldEvents();

    Input::Reset();
    for (const InputEvent& e : held) Input::Push(e);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::D));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::mousePosition(), (Vector2{321.5f, 200.25f}));
    EXPECT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touches()[0].fingerId, 2);
    EXPECT_EQ(Input::touches()[0].position, (Vector2{100, 90}));
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::RightShoulder));
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), -0.75f);
    // held, not pressed this frame: no edge and no event
    EXPECT_FALSE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::events().empty());

    Input::Reset();
    EXPECT_TRUE(Input::HeldEvents().empty());
}

TEST(Input, ASwappedStateKeepsEachSidesInputApart) {
    Fresh fresh;
    Input::SetScreenSize({1920, 1080});
    Input::SetKey(Key::A, true);
    InputState aside;
    Input::Swap(aside);
    // a fresh state in the layer, the held A kept aside
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_EQ(Input::screenSize(), (Vector2{1280, 720}));
    Input::SetKey(Key::Right, true);
    Input::Swap(aside);
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::Right));
    EXPECT_EQ(Input::screenSize(), (Vector2{1920, 1080}));
    ASSERT_EQ(Input::events().size(), 1u);
    EXPECT_EQ(Input::events()[0].key, Key::A);
    Input::Swap(aside);
    EXPECT_TRUE(Input::GetKey(Key::Right));
}

TEST(Input, PointersAndAxesAreHeldInTheStepsAReplayKeeps) {
    Fresh fresh;
    Input::BeginFrame();
    Input::SetMousePosition({100.03f, 200.97f});
    Input::SetGamepadAxis(GamepadAxis::LeftX, 0.3f);
    Input::SetGamepadAxis(GamepadAxis::LeftY, -0.0f);
    Input::Push(InputEvent::Pointer(InputEventType::PointerDown, 1, {10.49f, 20.51f}));
    // what the game reads is what the event list holds, so a replay fed the list reads it too
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 201}));
    EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), 1229.0f / 4096);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touches()[0].position, (Vector2{10.5f, 20.5f}));
    const std::vector<InputEvent> seen = Input::events();
    ASSERT_EQ(seen.size(), 3u) << "a negative zero is no change from zero";
    EXPECT_EQ(seen[0].position, Input::mousePosition());
    EXPECT_EQ(seen[1].value, Input::GetGamepadAxis(GamepadAxis::LeftX));
    EXPECT_EQ(seen[2].position, Input::touches()[0].position);

    // played again, the events give the same state, step for step
    Input::Reset();
    for (const InputEvent& e : seen) Input::Push(e);
    EXPECT_EQ(Input::events().size(), seen.size());
    EXPECT_EQ(Input::mousePosition(), seen[0].position);
    EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), seen[1].value);
}
