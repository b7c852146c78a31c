/*
 * Feeds mouse, touch, key and gamepad input frame by frame and checks which widget hears which
 * event, and in what order. Button listeners and the recorder components append "Name.Event"
 * strings to the one list `calls`, so the order across several widgets can be compared at once.
 * Input is set or pushed after Input::BeginFrame and handed out by Tick; the fixture's mouse
 * helpers wrap both steps. A test that checks several gestures clears `calls` wherever earlier
 * entries would mix with the new ones.
 */
#include "tests/engine/ui/UiWorld.h"

#include <functional>

namespace ui_test {
namespace {

/// Records every pointer event it hears as "Name.Event".
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // Must be set before the first event arrives, since the handlers write through it unchecked.
    // The two recorders below follow the same rule.
    std::vector<std::string>* log = nullptr;
    // One entry in each per Drag event, so the same index in both belongs to the same move.
    std::vector<Vector2> dragDeltas, dragPositions;

    void Note(const char* what) { log->push_back(gameObject()->name + "." + what); }
    void OnPointerDown(PointerEventData&) override { Note("Down"); }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData&) override { Note("Click"); }
    void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
    void OnDrag(PointerEventData& e) override {
        Note("Drag");
        dragDeltas.push_back(e.delta);
        dragPositions.push_back(e.position);
    }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
};

/// Only drags, like a scroll list.
class DragRecorder : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnBeginDrag(PointerEventData&) override { log->push_back(gameObject()->name + ".BeginDrag"); }
    void OnDrag(PointerEventData&) override { log->push_back(gameObject()->name + ".Drag"); }
    void OnEndDrag(PointerEventData&) override { log->push_back(gameObject()->name + ".EndDrag"); }
};

/// Only clicks, so that drags pass to the parents.
class ClickRecorder : public Behaviour, public IPointerClickHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerClick(PointerEventData&) override { log->push_back(gameObject()->name + ".Click"); }
};

class Events : public UiWorld {
protected:
    // The image on the same object is what the pointer hits; the button reacts to it. Tests
    // therefore reach the image through the button to change its color or its raycastTarget.
    Button* MakeButton(const std::string& name, RectTransform* parent, engine::ui::Rect r) {
        Image* img = Widget(name, parent, r);
        Button* b = img->gameObject()->AddComponent<Button>();
        // The name is captured by value because the listener outlives this call.
        b->onClick.AddListener([this, name] { calls.push_back(name + ".Click"); });
        return b;
    }
    // Recorder has no graphic of its own, so it goes on an image that gives the pointer something
    // to hit.
    Recorder* MakeRecorder(const std::string& name, engine::ui::Rect r) {
        Recorder* rec = Widget(name, root(), r)->gameObject()->AddComponent<Recorder>();
        rec->log = &calls;
        return rec;
    }
};

TEST_F(Events, AClickGoesToTheTopmostTargetThatTakesIt) {
    struct Case {
        const char* what;
        // Changes the scene after both buttons are built and before the click.
        std::function<void(Button* top, Button* bottom)> arrange;
        // The exact calls expected. An empty list means the press was swallowed: the top widget
        // did not act on it, and it did not fall through to the bottom one either.
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"the later sibling is on top", [](Button*, Button*) {}, {"Top.Click"}},
        {"a group that lets rays through",
         [](Button* top, Button*) { top->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         {"Bottom.Click"}},
        {"an image that is no raycast target",
         [](Button* top, Button*) { top->GetComponent<Image>()->raycastTarget = false; }, {"Bottom.Click"}},
        {"a hidden widget", [](Button* top, Button*) { top->gameObject()->SetActive(false); }, {"Bottom.Click"}},
        {"a fully transparent widget still catches the pointer",
         [](Button* top, Button*) { top->GetComponent<Image>()->color = Color::clear(); }, {"Top.Click"}},
        {"a non-interactable widget swallows the press",
         [](Button* top, Button*) { top->interactable = false; }, {}},
        {"a non-interactable group above it swallows the press",
         [](Button* top, Button*) { top->gameObject()->AddComponent<CanvasGroup>()->interactable = false; }, {}},
        {"groups AND their flags: a group above that lets rays through wins",
         [](Button* top, Button*) {
             // The wrapper is created after Bottom under the same parent, so Top stays above it.
             // Top's own group blocks rays, but the wrapper's group does not, and both must agree
             // for Top to be hit.
             RectTransform* wrapper = CreateRect("Wrapper", top->transform()->parent());
             wrapper->StretchToParent();
             wrapper->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             top->transform()->SetParent(wrapper->transform(), true);
             top->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = true;
         },
         {"Bottom.Click"}},
        {"unless the group below ignores the groups above it",
         [](Button* top, Button*) {
             // The same nesting as the case before, except that Top's group ignores its parents,
             // so the wrapper's blocksRaycasts = false no longer reaches Top.
             RectTransform* wrapper = CreateRect("Wrapper", top->transform()->parent());
             wrapper->StretchToParent();
             wrapper->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             top->transform()->SetParent(wrapper->transform(), true);
             top->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
         },
         {"Top.Click"}},
        {"a label on the button passes the click to it",
         [](Button* top, Button*) {
             // The label covers the whole button and handles no clicks itself, so the click has to
             // reach its parent.
             RectTransform* label = CreateRect("Label", top->rectTransform());
             label->StretchToParent();
             label->gameObject()->AddComponent<Text>()->text = "OK";
         },
         {"Top.Click"}},
        {"a canvas sorted above wins over sibling order",
         [](Button*, Button* bottom) {
             // Popup is created outside Holder, and Bottom moves into it, so destroying Holder
             // alone would leave both behind for the next case.
             GameObject* g = GameObject::Create("Popup");
             g->AddComponent<Canvas>()->sortingOrder = 10;
             bottom->transform()->SetParent(g->transform(), true);
         },
         {"Bottom.Click"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh parent with two new buttons, so nothing an earlier arrange
        // changed carries over.
        GameObject* holder = GameObject::Create("Holder");
        holder->AddComponent<RectTransform>()->transform()->SetParent(root()->transform(), false);
        holder->GetComponent<RectTransform>()->StretchToParent();
        Button* bottom = MakeButton("Bottom", holder->GetComponent<RectTransform>(), {100, 100, 200, 100});
        Button* top = MakeButton("Top", holder->GetComponent<RectTransform>(), {150, 120, 200, 100});
        c.arrange(top, bottom);
        calls.clear();
        // Bottom covers x 100 to 300 and y 100 to 200, Top x 150 to 350 and y 120 to 220. The
        // point lies in both, so only the rules under test decide who hears it.
        Click({200, 150});
        EXPECT_EQ(calls, c.heard);
        if (GameObject* popup = GameObject::Find("Popup")) Destroy(popup);
        Destroy(holder);
        Tick();
    }
}

TEST_F(Events, AClickNeedsPressAndReleaseOnTheSameWidget) {
    MakeButton("A", root(), {0, 0, 100, 100});
    MakeButton("B", root(), {200, 0, 100, 100});

    Mouse({50, 50}, true);
    // A was pressed but not released on, and B was released on but not pressed, so neither clicks.
    Mouse({250, 50}, false);
    EXPECT_TRUE(calls.empty());

    // wandering off and back before letting go still clicks
    Mouse({50, 50}, true);
    // The held button passes over B, yet the press still belongs to A, which is where the release
    // then lands.
    Mouse({250, 50}, true);
    Mouse({60, 60}, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Click"}));

    // a press that began on nothing clicks nothing
    calls.clear();
    Mouse({500, 500}, true);
    Mouse({50, 50}, false);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Events, DragsReportPositionsAndDeltas) {
    Recorder* pad = MakeRecorder("Pad", {0, 0, 400, 400});
    DragMouse({100, 100}, {160, 130}, 3);
    // The 60 x 30 path in three steps gives moves of (20, 10), and the first is already long
    // enough to begin the drag. The release frame stays at the last position, so there is no
    // fourth Drag. Pad takes both the press and the drag and is still under the pointer at the
    // end, so it hears a Click too, between Up and EndDrag.
    EXPECT_EQ(calls, (std::vector<std::string>{"Pad.Down", "Pad.BeginDrag", "Pad.Drag", "Pad.Drag", "Pad.Drag",
                                               "Pad.Up", "Pad.Click", "Pad.EndDrag"}));
    ASSERT_EQ(pad->dragDeltas.size(), 3u);
    for (Vector2 d : pad->dragDeltas) EXPECT_EQ(d, Vector2(20, 10));
    EXPECT_EQ(pad->dragPositions.back(), Vector2(160, 130));

    // moves under the threshold are no drag; the drag goes on outside the widget
    calls.clear();
    pad->dragDeltas.clear();
    Mouse({100, 100}, true);
    // Five pixels from the press point, which is still below the drag threshold.
    Mouse({105, 100}, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"Pad.Down"}));
    Mouse({700, 100}, true);
    // The pointer is held still, so this frame adds no Drag.
    Mouse({700, 100}, true);
    Mouse({700, 100}, false);
    // Pad ends at x 400 and the release is at 700. Up and EndDrag still go to the pressed widget,
    // but there is no Click because the pointer is no longer over it.
    EXPECT_EQ(calls, (std::vector<std::string>{"Pad.Down", "Pad.BeginDrag", "Pad.Drag", "Pad.Up", "Pad.EndDrag"}));
    ASSERT_EQ(pad->dragDeltas.size(), 1u);
    // Measured from the previous frame, not from the press: 700 - 105 = 595. The small move before
    // the drag began is not added in.
    EXPECT_EQ(pad->dragDeltas[0], Vector2(595, 0));
}

TEST_F(Events, DraggingAListOffAButtonCancelsTheClick) {
    Image* list = Widget("List", root(), {0, 0, 400, 400});
    list->gameObject()->AddComponent<DragRecorder>()->log = &calls;
    Image* row = Widget("Row", list->rectTransform(), {0, 0, 400, 50});
    row->gameObject()->AddComponent<ClickRecorder>()->log = &calls;

    // Pressed on the row, then moved 20 pixels a frame to y 60, past the row's height of 50 but
    // still on the list. The row has no drag handler, so the drag goes to its parent.
    DragMouse({100, 20}, {100, 60}, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"List.BeginDrag", "List.Drag", "List.Drag", "List.EndDrag"}));

    calls.clear();
    // Without a move no drag begins, and the same spot clicks the row.
    Click({100, 20});
    EXPECT_EQ(calls, (std::vector<std::string>{"Row.Click"}));
}

TEST_F(Events, TouchesArePointersOfTheirOwn) {
    MakeButton("Left", root(), {0, 0, 100, 100});
    Recorder* pad = MakeRecorder("Pad", {600, 0, 400, 400});
    // Sets the complete touch list for one frame. A finger is followed from frame to frame by its
    // id, the first value of each Touch, so leaving it out means it is gone.
    auto touches = [&](std::vector<Touch> t) {
        Input::BeginFrame();
        Input::SetTouches(std::move(t));
        Tick();
    };
    touches({{1, {700, 100}, {}, TouchPhase::Began}});
    touches({{1, {700, 100}, {}, TouchPhase::Stationary}, {2, {50, 50}, {}, TouchPhase::Began}});
    // Finger 1 drags the pad in the same frame in which finger 2 lifts from the button. Each keeps
    // its own pressed widget, so the drag does not disturb the click.
    touches({{1, {740, 100}, {40, 0}, TouchPhase::Moved}, {2, {50, 50}, {}, TouchPhase::Ended}});
    touches({});
    // the finger that vanished without an end is let go where it was last seen
    EXPECT_EQ(calls, (std::vector<std::string>{"Pad.Down", "Pad.BeginDrag", "Pad.Drag", "Left.Click", "Pad.Up",
                                               "Pad.Click", "Pad.EndDrag"}));
    // Only the 40 pixel move counts; the finger's disappearance adds no further drag.
    EXPECT_EQ(pad->dragDeltas, (std::vector<Vector2>{{40, 0}}));
}

TEST_F(Events, APressAndReleaseWithinOneFrameStillClick) {
    MakeButton("Go", root(), {0, 0, 100, 100});
    Recorder* pad = MakeRecorder("Pad", {600, 0, 400, 400});
    struct Case {
        const char* what;
        // Pointer -1 is the mouse and the other ids are fingers. The optional last argument is the
        // mouse button, and a press with button 1 does not click.
        std::vector<InputEvent> events;
        std::vector<std::string> heard;
    };
    using T = InputEventType;
    const Case cases[] = {
        {"a mouse tap", {InputEvent::Pointer(T::PointerDown, -1, {50, 50}), InputEvent::Pointer(T::PointerUp, -1, {50, 50})},
         {"Go.Click"}},
        {"a finger tap", {InputEvent::Pointer(T::PointerDown, 3, {50, 50}), InputEvent::Pointer(T::PointerUp, 3, {50, 50})},
         {"Go.Click"}},
        {"two mouse taps", {InputEvent::Pointer(T::PointerDown, -1, {50, 50}), InputEvent::Pointer(T::PointerUp, -1, {50, 50}),
                            InputEvent::Pointer(T::PointerDown, -1, {60, 60}), InputEvent::Pointer(T::PointerUp, -1, {60, 60})},
         {"Go.Click", "Go.Click"}},
        {"down on one widget, up on another", {InputEvent::Pointer(T::PointerDown, -1, {50, 50}),
                                               InputEvent::Pointer(T::PointerUp, -1, {700, 50})},
         {}},
        {"a right-button tap", {InputEvent::Pointer(T::PointerDown, -1, {50, 50}, 1), InputEvent::Pointer(T::PointerUp, -1, {50, 50}, 1)},
         {}},
        {"a tap on a drag target", {InputEvent::Pointer(T::PointerDown, 1, {700, 50}), InputEvent::Pointer(T::PointerUp, 1, {700, 50})},
         {"Pad.Down", "Pad.Up", "Pad.Click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tick(2); // the previous case's pointers are gone
        calls.clear();
        Input::BeginFrame();
        // Pushed after BeginFrame, which empties the event list; events pushed before it would be
        // lost.
        for (const InputEvent& e : c.events) Input::Push(e);
        Tick();
        // A second frame without input, run before the comparison, so a click that came late or
        // twice would show up in `calls`.
        Input::BeginFrame();
        Tick();
        EXPECT_EQ(calls, c.heard);
        EXPECT_FALSE(Input::GetMouseButton(0));
        EXPECT_EQ(Input::touchCount(), 0) << "a tap's touch ends with its frame";
    }
    // The tap on the pad pressed and released at one point, so it never became a drag.
    EXPECT_TRUE(pad->dragDeltas.empty());
}

TEST_F(Events, TheFramesEventsKeepTheirOrderAndBothEdges) {
    Input::BeginFrame();
    Input::SetKey(Key::Return, true);
    Input::SetKey(Key::Return, false);
    Input::SetGamepadButton(GamepadButton::South, true);
    Input::SetGamepadButton(GamepadButton::South, false);
    Input::Push(InputEvent::Pointer(InputEventType::PointerDown, 2, {10, 10}));
    Input::Push(InputEvent::Pointer(InputEventType::PointerUp, 2, {12, 10}));
    // Both edges are reported for the frame although the key is up again, while GetKey gives only
    // the state after the last change. Polling GetKey alone would miss the tap.
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    EXPECT_TRUE(Input::GetKeyUp(Key::Return));
    EXPECT_FALSE(Input::GetKey(Key::Return));
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::South));
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::South));
    // A touch that ended stays listed for the rest of its frame with phase Ended. Its delta is the
    // way from press to release, 12 - 10 = 2.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touches()[0].deltaPosition, (Vector2{2, 0}));
    std::vector<InputEventType> types;
    for (const InputEvent& e : Input::events()) types.push_back(e.type);
    using T = InputEventType;
    // Keys, gamepad buttons and pointers share one list in order of arrival, not grouped by
    // device.
    EXPECT_EQ(types, (std::vector<T>{T::KeyDown, T::KeyUp, T::ButtonDown, T::ButtonUp, T::PointerDown, T::PointerUp}));

    // a repeated state is no new event; a new frame starts an empty list
    Input::SetKey(Key::Return, false);
    // Return was already up, so setting it up again leaves the count at six.
    EXPECT_EQ(Input::events().size(), 6u);
    Input::BeginFrame();
    EXPECT_TRUE(Input::events().empty());
    EXPECT_FALSE(Input::GetKeyDown(Key::Return));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Events, PressActionsRunCallbacksAndBindings) {
    Button* b = MakeButton("Go", root(), {0, 0, 100, 100});
    auto* probe = GameObject::Create("Target")->AddComponent<testing_support::Probe>();
    probe->log = &calls;
    calls.clear();
    // A binding names its method by string, with an optional argument to pass along.
    b->onClick.AddBinding(probe, "Ping");
    b->onClick.AddBinding(probe, "Hit", 2.5f);
    // The probe has no such method. Pressing logs that once and must not stop the other bindings
    // or the listener.
    b->onClick.AddBinding(probe, "Missing");
    // Has to exist before the click so that it catches the message about the missing method.
    Log::Capture log;
    Click({50, 50});
    // The probe also logs its own Start and Update during the frames that Click runs; those
    // entries are dropped to leave just the press actions.
    std::erase(calls, "P.Update");
    std::erase(calls, "P.Start");
    // Bindings run before code listeners, even though MakeButton added its listener first.
    EXPECT_EQ(calls, (std::vector<std::string>{"P.Ping", "P.Hit", "Go.Click"}));
    EXPECT_EQ(probe->received, std::vector<float>{2.5f});
    EXPECT_EQ(log.Count("Missing"), 1);

    // a destroyed target is skipped; removed callbacks stay quiet
    Destroy(probe->gameObject());
    Tick();
    calls.clear();
    b->onClick.RemoveAllListeners();
    // Press reports whether the button accepted the press, not whether anything listened: true
    // here with nothing called, false once the button is not interactable.
    EXPECT_TRUE(b->Press());
    EXPECT_TRUE(calls.empty());
    b->interactable = false;
    EXPECT_FALSE(b->Press());
}

TEST_F(Events, AnEventTriggerHandsTheDragToABinding) {
    struct OrbitProbe : public Behaviour {
        std::vector<float> dx;
        void DragOrbit(PointerEventData* e) { dx.push_back(e->delta.x); }
        // Lists DragOrbit under its name, which is how the binding below refers to it.
        DEADLINE_METHODS(OrbitProbe, Behaviour, DEADLINE_METHOD(OrbitProbe, DragOrbit))
    };
    Image* area = Widget("DragArea", root(), {0, 0, 1280, 720});
    auto* trigger = area->gameObject()->AddComponent<EventTrigger>();
    auto* orbit = GameObject::Create("Dolly")->AddComponent<OrbitProbe>();
    trigger->On(EventTriggerType::Drag).AddBinding(orbit, "DragOrbit");
    DragMouse({600, 300}, {540, 300}, 2);
    // The trigger passes the event data itself to the method. From x 600 to 540 in two steps makes
    // -30 per Drag.
    EXPECT_EQ(orbit->dx, (std::vector<float>{-30, -30}));
}

} // namespace
} // namespace ui_test
