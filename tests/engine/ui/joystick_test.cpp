/*
 * Checks how an on-screen stick turns a finger, the keyboard or a gamepad into one direction of
 * length 1 at most. A held finger decides alone; without one, keys and pad are read when the
 * direction is asked for, so the tests run no Tick between input and check.
 */
#include "engine/ui/Joystick.h"

#include "tests/engine/ui/UiWorld.h"

namespace ui_test {
namespace {

class JoystickTest : public UiWorld {
protected:
    Joystick* stick = nullptr;
    RectTransform* knob = nullptr;

    /// a 200 x 200 area centred on (200, 200)
    void SetUp() override {
        Image* area = Widget("Move", root(), {100, 100, 200, 200});
        stick = area->gameObject()->AddComponent<Joystick>();
        knob = CreateRect("Knob", area->rectTransform());
        knob->SetSizeDelta({40, 40});
        stick->handle = knob;
    }
    void ExpectDirection(Vector2 expected) {
        EXPECT_NEAR(stick->Horizontal(), expected.x, 1e-4f);
        EXPECT_NEAR(stick->Vertical(), expected.y, 1e-4f);
        EXPECT_LE(stick->Direction().magnitude(), 1 + 1e-6f);
    }
};

TEST_F(JoystickTest, TheFingerPullsTheStickAtMostFullLength) {
    struct Case {
        Vector2 finger;
        Vector2 reading;
    };
    // A reading is the offset from the centre over the radius of 100: (260, 280) gives (0.6, 0.8),
    // and (500, 500) gives (3, 3), cut to length 1.
    const Case cases[] = {
        {{200, 200}, {0, 0}},   {{250, 200}, {0.5f, 0}}, {{200, 100}, {0, -1}},
        {{260, 280}, {0.6f, 0.8f}}, {{500, 200}, {1, 0}}, {{500, 500}, {0.70711f, 0.70711f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
        // The press has to land inside the area, 100..300 on both axes; the drag may then leave
        // it, as in the cases at 500.
        Mouse({150, 200}, true);
        Mouse(c.finger, true);
        EXPECT_TRUE(stick->isHeld());
        ExpectDirection(c.reading);
        // the knob shows the reading
        EXPECT_NEAR(knob->screenRect().center().x, 200 + c.reading.x * 100, 1e-2f);
        Mouse(c.finger, false);
        ExpectDirection({0, 0});
    }

    stick->axes = JoystickAxes::Horizontal;
    stick->deadZone = 0.2f;
    // The offset (0.1, 0.6) is longer than the dead zone, but its vertical part does not count and
    // 0.1 is below 0.2.
    Mouse({210, 260}, true);
    ExpectDirection({0, 0});
    // Past the dead zone the reading is the plain 0.6, not rescaled.
    Mouse({260, 260}, true);
    ExpectDirection({0.6f, 0});
    Mouse({260, 260}, false);
}

TEST_F(JoystickTest, KeysAndThePadFeedItWhileNoFingerIsOn) {
    Input::SetKey(Key::W, true);
    ExpectDirection({0, 1});
    Input::SetKey(Key::D, true);
    ExpectDirection({0.70711f, 0.70711f});
    // D and Right mean the same direction and do not add up, which would tilt the diagonal.
    Input::SetKey(Key::Right, true);
    ExpectDirection({0.70711f, 0.70711f});
    Input::SetKey(Key::W, false);
    Input::SetKey(Key::D, false);
    Input::SetKey(Key::Right, false);
    Input::SetKey(Key::Down, true);
    ExpectDirection({0, -1});
    Input::SetKey(Key::Down, false);

    Input::SetGamepadConnected(true);
    Input::SetGamepadAxis(GamepadAxis::LeftX, 0.1f);
    ExpectDirection({0, 0});
    Input::SetGamepadAxis(GamepadAxis::LeftX, -0.9f);
    Input::SetGamepadAxis(GamepadAxis::LeftY, 0.9f);
    ExpectDirection({-0.70711f, 0.70711f});
    stick->gamepadInput = false;
    ExpectDirection({0, 0});

    // a finger wins over the keys
    Input::SetKey(Key::A, true);
    Mouse({200, 250}, true);
    ExpectDirection({0, 0.5f});
    // A is still held, so it takes over as soon as the finger lifts.
    Mouse({200, 250}, false);
    ExpectDirection({-1, 0});
    stick->keyboardInput = false;
    ExpectDirection({0, 0});
}

} // namespace
} // namespace ui_test
