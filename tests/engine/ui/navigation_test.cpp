// Menus driven without a pointer: arrow keys and the d-pad move a visible focus,
// Return and the south button press it, shortcuts and back buttons answer their keys.

#include "tests/engine/ui/UiWorld.h"

namespace ui_test {
namespace {

class Navigation : public UiWorld {
protected:
    //  [Resume]  [Side]
    //  [Restart]
    //  [Exit]          (a panel hides [Hidden]; [Pause] is not navigable)
    Button *resume, *restart, *exit, *side, *hidden, *pause;

    Navigation() {
        resume = MakeButton("Resume", {500, 500, 200, 60});
        side = MakeButton("Side", {800, 490, 200, 60});
        restart = MakeButton("Restart", {500, 400, 200, 60});
        exit = MakeButton("Exit", {500, 300, 200, 60});
        pause = MakeButton("Pause", {1100, 600, 60, 60});
        pause->navigable = false;
        hidden = MakeButton("Hidden", {100, 100, 200, 60});
        Widget("Panel", root(), {50, 50, 300, 200}); // drawn later, so on top
        Tick();
    }
    Button* MakeButton(const std::string& name, engine::ui::Rect r) {
        Button* b = Widget(name, root(), r)->gameObject()->AddComponent<Button>();
        b->onClick.AddListener([this, name] { calls.push_back(name); });
        return b;
    }
    /// a key tapped within one frame
    void Tap(Key k) {
        Input::BeginFrame();
        Input::SetKey(k, true);
        Input::SetKey(k, false);
        Tick();
    }
    void Tap(GamepadButton b) {
        Input::BeginFrame();
        Input::SetGamepadButton(b, true);
        Input::SetGamepadButton(b, false);
        Tick();
    }
    std::string Focus() {
        Selectable* f = EventSystem::Get().focused();
        return f ? f->gameObject()->name : "";
    }
    /// the items of the frame drawn in the focus colour
    int FrameItems() {
        std::vector<UIDrawItem> items;
        Canvas::CollectAllDrawLists(items);
        return static_cast<int>(std::count_if(items.begin(), items.end(), [](const UIDrawItem& i) {
            return i.color == EventSystem::Get().focusColor && i.source == nullptr;
        }));
    }
};

TEST_F(Navigation, ArrowsAndTheDPadMoveAVisibleFocusBetweenWhatAPointerCouldReach) {
    EXPECT_EQ(Focus(), "");
    EXPECT_EQ(FrameItems(), 0);
    const std::vector<std::string> reach = [&] {
        std::vector<std::string> names;
        for (Selectable* s : EventSystem::Get().ReachableSelectables()) names.push_back(s->gameObject()->name);
        std::sort(names.begin(), names.end());
        return names;
    }();
    EXPECT_EQ(reach, (std::vector<std::string>{"Exit", "Restart", "Resume", "Side"})) << "not behind the panel, not the pause button";

    struct Step {
        std::function<void()> press;
        const char* focus;
    };
    const Step steps[] = {
        {[&] { Tap(Key::Down); }, "Resume"}, // the first step lands on the topmost
        {[&] { Tap(Key::Down); }, "Restart"},
        {[&] { Tap(GamepadButton::DPadDown); }, "Exit"},
        {[&] { Tap(Key::Down); }, "Exit"}, // nothing further down
        {[&] { Tap(Key::Up); }, "Restart"},
        {[&] { Tap(Key::Right); }, "Side"},
        {[&] { Tap(GamepadButton::DPadLeft); }, "Resume"}, // the nearest straight ahead, not Restart
    };
    for (const Step& s : steps) {
        s.press();
        EXPECT_EQ(Focus(), s.focus);
    }
    EXPECT_EQ(FrameItems(), 4);
    EXPECT_TRUE(calls.empty()) << "moving presses nothing";

    // a pointer press elsewhere hides the focus and drops the selection; the next arrow starts at the top again
    Click({10, 700});
    EXPECT_EQ(FrameItems(), 0);
    Tap(Key::Down);
    EXPECT_EQ(Focus(), "Resume");
}

TEST_F(Navigation, ReturnAndTheSouthButtonPressTheFocusShortcutsAndBackButtonsTheirKeys) {
    Tap(Key::Return);
    EXPECT_TRUE(calls.empty()) << "nothing focused yet";
    Tap(Key::Down);
    Tap(Key::Return);
    Tap(Key::Down);
    Tap(GamepadButton::South);
    EXPECT_EQ(calls, (std::vector<std::string>{"Resume", "Restart"}));

    calls.clear();
    exit->backButton = true;
    pause->shortcutKeys = {Key::P, Key::Escape};
    pause->shortcutButtons = {GamepadButton::Start};
    hidden->shortcutKeys = {Key::H};
    Tap(Key::P);
    Tap(GamepadButton::Start);
    Tap(Key::Escape); // the pause button is drawn after the back button: it is on top
    Tap(GamepadButton::East);
    Tap(Key::H); // behind the panel
    EXPECT_EQ(calls, (std::vector<std::string>{"Pause", "Pause", "Pause", "Exit"}));

    // a press that brings up another button of the same key does not press that one too
    calls.clear();
    pause->onClick.AddListener([&] {
        pause->gameObject()->SetActive(false);
        resume->backButton = true;
    });
    exit->backButton = false;
    Tap(Key::Escape);
    EXPECT_EQ(calls, (std::vector<std::string>{"Pause"}));
    Tap(Key::Escape);
    EXPECT_EQ(calls, (std::vector<std::string>{"Pause", "Resume"}));

    // a disabled button neither takes the focus nor answers its keys
    calls.clear();
    resume->interactable = false;
    Tap(Key::Escape);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Navigation, KeysGoToATextFieldWhileItTakesTyping) {
    InputField* field = CreateInputField("Name", root(), {300, 50});
    field->rectTransform()->SetAnchoredPosition({0, -300});
    restart->backButton = true;
    Tick();
    field->ActivateInputField();
    Tap(Key::Down);
    Tap(Key::Escape);
    EXPECT_EQ(Focus(), "");
    EXPECT_TRUE(calls.empty()) << "Escape ended the edit and pressed nothing";
    Tap(Key::Escape);
    EXPECT_EQ(calls, (std::vector<std::string>{"Restart"}));
}

} // namespace
} // namespace ui_test

namespace ui_test {
namespace {

/// hears the finger leave the slider, as the components that store a slider's value do
class LiftProbe : public Behaviour, public IPointerUpHandler {
public:
    int lifts = 0;
    void OnPointerUp(PointerEventData&) override { ++lifts; }
};

TEST_F(Navigation, AFocusedSliderStepsAlongItsAxisAndEachStepCountsAsAFingerLifted) {
    Slider* volume = Widget<Slider>("Volume", root(), {500, 200, 300, 40});
    volume->SetValue(0.5f);
    auto* probe = volume->gameObject()->AddComponent<LiftProbe>();
    Slider* lock = Widget<Slider>("Lock", root(), {850, 200, 100, 40});
    lock->wholeNumbers = true;
    Tick();
    Tap(Key::Down);
    EventSystem::Get().SetSelectedGameObject(volume->gameObject());
    ASSERT_EQ(Focus(), "Volume");
    Tap(Key::Right);
    Tap(Key::Right);
    EXPECT_NEAR(volume->value(), 0.7f, 1e-5f);
    EXPECT_EQ(probe->lifts, 2);
    Tap(GamepadButton::DPadLeft);
    EXPECT_NEAR(volume->value(), 0.6f, 1e-5f);
    EXPECT_EQ(Focus(), "Volume") << "the steps along the slider do not move the focus";
    Tap(Key::Up);
    EXPECT_NE(Focus(), "Volume") << "across it they move the focus";
    EXPECT_EQ(probe->lifts, 3);

    EventSystem::Get().SetSelectedGameObject(lock->gameObject());
    Tap(Key::Right);
    EXPECT_EQ(lock->value(), 1) << "whole numbers step by one";
    Tap(Key::Right);
    EXPECT_EQ(lock->value(), 1);
}

} // namespace
} // namespace ui_test
