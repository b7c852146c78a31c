/*
 * Turns each frame's input into calls on UI handlers. Process, hooked into PreUpdate, lays out the
 * canvases, replays presses and releases through Step, brings the pointers to their end-of-frame
 * state, then handles keys and scrolling. Step raycasts once and hands over to Press, Release or
 * Drag according to how the button state changed. Pointer data lives in pointers_ by id, with -1
 * for the mouse. The pointer and key paths share selected_ and focusVisible_: a press hides the
 * focus and a direction key shows it.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

#include <algorithm>
#include <utility>

namespace engine::ui {

namespace {
// the event system of the live runtime (there is one runtime at a time); widgets ask for it
// every frame, and the runtime's table of systems is a map
EventSystem* live = nullptr;
} // namespace

EventSystem::EventSystem() {
    Runtime::Get().AddHook(Phase::PreUpdate, [this] { Process(); }, -100);
    live = this;
}

EventSystem::~EventSystem() {
    // A newer instance may already have taken over live, and that one must stay.
    if (live == this) live = nullptr;
}

EventSystem& EventSystem::Get() { return live ? *live : Runtime::Get().System<EventSystem>(); }

EventSystem* EventSystem::Find() { return live; }

void EventSystem::Register(Canvas* c) {
    for (auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.emplace_back(c);
}

void EventSystem::Unregister(Canvas* c) {
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

std::vector<Canvas*> EventSystem::canvases() const {
    std::vector<Canvas*> out;
    for (auto& r : canvases_)
        if (r) out.push_back(r.get());
    return out;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) { return Raycast(screen, true); }

std::vector<RaycastResult> EventSystem::Raycast(Vector2 screen, bool layOut) {
    std::vector<RaycastResult> out;
    auto roots = Canvas::RootCanvases();
    // Canvases are walked from last to first, so the results of the last root canvas come first;
    // Step takes the front result as the target.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) (*it)->Raycast(screen, layOut, out);
    return out;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

// Drag clears pointerPress when another object takes over the drag, so a widget stops counting as
// pressed then, even while the pointer is still down.
bool EventSystem::IsPressed(const GameObject* g) const {
    for (const auto& [id, p] : pointers_)
        if (p.down && g && p.data.pointerPress.get() == g) return true;
    return false;
}

bool EventSystem::IsHovered(const GameObject* g) const {
    // Hovering belongs to the mouse alone: while touches exist, Process drops pointer -1 and the
    // answer is false. What is compared is the click handler found for the object hit, not that
    // object itself.
    auto it = pointers_.find(-1);
    if (!g || it == pointers_.end()) return false;
    return FindEventHandler<IPointerClickHandler>(it->second.data.pointerCurrentRaycast.get()) == g;
}

void EventSystem::SetSelectedGameObject(GameObject* g) {
    if (selected_.get() == g) return;
    GameObject* old = selected_.get();
    // Stored before the handlers run, so OnDeselect and OnSelect already see the new selection.
    selected_ = g;
    if (old) ExecuteEvent<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (g) ExecuteEvent<ISelectHandler>(g, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process() {
    for (Canvas* c : Canvas::RootCanvases()) c->UpdateLayout();
    // a layout is settled after one pass: the first pointer's raycast, which follows at
    // once, need not lay the canvases out again
    layoutFresh_ = true;

    // The frame's presses and releases in the order they came, so that a tap whose
    // down and up fall into one frame still clicks. Moves are left to the state below:
    // a pointer drags once a frame, to where it ended up. The mouse counts while no
    // touch is down, as in the state pass.
    const bool touching = !Input::touches().empty();
    std::vector<int> stepped;
    for (const InputEvent& e : Input::events()) {
        if (e.type != InputEventType::PointerDown && e.type != InputEventType::PointerUp) continue;
        if (e.pointerId < 0 && (e.mouseButton != 0 || touching)) continue;
        // A tap inside one frame takes two steps here: the down runs Press and the up runs
        // Release, which may click. A pointer seen for the first time starts at the event's
        // position.
        auto [it, fresh] = pointers_.try_emplace(e.pointerId);
        Pointer& p = it->second;
        if (fresh) {
            p.data.pointerId = e.pointerId;
            p.data.position = e.position;
        }
        if (sendPointerEvents) Step(p, e.position, e.type == InputEventType::PointerDown, fresh);
        else p.data.position = e.position;
        if (std::find(stepped.begin(), stepped.end(), e.pointerId) == stepped.end()) stepped.push_back(e.pointerId);
    }

    // the pointers' state at the end of the frame: touches, or the mouse while no touch is down
    struct Seen {
        int id;
        Vector2 position;
        bool down;
    };
    std::vector<Seen> seen;
    for (const Touch& t : Input::touches())
        seen.push_back({t.fingerId, t.position, t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled});
    if (seen.empty()) seen.push_back({-1, Input::mousePosition(), Input::GetMouseButton(0)});

    for (auto& [id, p] : pointers_) {
        bool present = std::any_of(seen.begin(), seen.end(), [id = id](const Seen& s) { return s.id == id; });
        // A pointer that vanished while down, such as a held mouse when a touch begins, is
        // released where it last was, so the pressed widget gets its OnPointerUp before the entry
        // is erased.
        if (!present && p.down && sendPointerEvents) Step(p, p.data.position, false, false);
    }
    std::erase_if(pointers_, [&](const auto& kv) {
        return std::none_of(seen.begin(), seen.end(), [&](const Seen& s) { return s.id == kv.first; });
    });
    for (const Seen& s : seen) {
        auto [it, fresh] = pointers_.try_emplace(s.id);
        Pointer& p = it->second;
        if (fresh) {
            p.data.pointerId = s.id;
            p.data.position = s.position;
        }
        // a pointer pressed or released this frame has had its step; it drags from the next frame
        const bool done = std::find(stepped.begin(), stepped.end(), s.id) != stepped.end() && s.down == p.down;
        if (done) continue;
        if (sendPointerEvents) Step(p, s.position, s.down, fresh);
        else p.data.position = s.position;
    }

    // If no step consumed the flag it is still set, and it must not excuse a later raycast from
    // laying out.
    layoutFresh_ = false;
    Navigate();

    if (sendPointerEvents) {
        const Vector2 scroll = Input::mouseScrollDelta();
        if (scroll != Vector2{} && Input::touches().empty()) {
            PointerEventData& d = pointers_[-1].data;
            d.scrollDelta = scroll;
            GameObject* h = FindEventHandler<IScrollHandler>(d.pointerCurrentRaycast.get());
            ExecuteEvent<IScrollHandler>(h, [&](IScrollHandler& s) { s.OnScroll(d); });
            d.scrollDelta = {};
        }
    }
}

void EventSystem::Step(Pointer& p, Vector2 position, bool down, bool fresh) {
    PointerEventData& d = p.data;
    d.delta = fresh ? Vector2{} : position - d.position;
    d.position = position;
    // Only the first step after Process's layout skips laying out; handlers run by that step may
    // move widgets, so later steps lay out again.
    auto hits = Raycast(position, !std::exchange(layoutFresh_, false));
    d.pointerCurrentRaycast = hits.empty() ? nullptr : hits.front().gameObject;

    if (down && !p.down) {
        p.down = true;
        Press(p);
    } else if (!down && p.down) {
        p.down = false;
        Release(p);
    } else if (down) {
        Drag(p);
    }
}

void EventSystem::Press(Pointer& p) {
    PointerEventData& d = p.data;
    GameObject* hit = d.pointerCurrentRaycast.get();
    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    // Set anew for each press, before OnInitializePotentialDrag, where a handler can switch it off
    // to drag without a threshold.
    d.useDragThreshold = true;
    d.pressPosition = d.position;

    // the pointer is in use: the keyboard focus goes out of sight
    focusVisible_ = false;
    // pressing somewhere else drops the selection
    if (FindEventHandler<ISelectHandler>(hit) != selected_.get()) SetSelectedGameObject(nullptr);

    // A widget without a down handler can still be clicked: its click handler becomes
    // pointerPress, which Release compares with the one under the pointer.
    GameObject* pressed = FindEventHandler<IPointerDownHandler>(hit);
    if (pressed) ExecuteEvent<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    else pressed = FindEventHandler<IPointerClickHandler>(hit);
    d.pointerPress = pressed;
    d.rawPointerPress = hit;
    d.pointerDrag = FindEventHandler<IDragHandler>(hit);
    if (GameObject* drag = d.pointerDrag.get())
        ExecuteEvent<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) {
            h.OnInitializePotentialDrag(d);
        });
}

void EventSystem::Release(Pointer& p) {
    PointerEventData& d = p.data;
    GameObject* pressed = d.pointerPress.get();
    ExecuteEvent<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // A click needs the same handler under the pointer at release as at press. A drag on the
    // pressed object itself does not rule the click out; a drag handed to another object does.
    GameObject* clickHandler = FindEventHandler<IPointerClickHandler>(d.pointerCurrentRaycast.get());
    if (pressed && pressed == clickHandler && d.eligibleForClick)
        ExecuteEvent<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        ExecuteEvent<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
}

void EventSystem::Drag(Pointer& p) {
    PointerEventData& d = p.data;
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        // Measured from the press, not from the last frame, so slow movement adds up: with a
        // threshold of 10, frames of 4 pixels begin the drag at 12.
        const float moved = (d.position - d.pressPosition).magnitude();
        if (d.useDragThreshold && moved < pixelDragThreshold) return;
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // The press and the drag can belong to different objects, such as a button inside a scrolling
    // list. The button then gets its OnPointerUp now and loses the click.
    if (d.pointerPress.get() != drag) {
        ExecuteEvent<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    if (d.delta != Vector2{})
        ExecuteEvent<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

// ---------------------------------------------------------------- keyboard and controller

namespace {

Vector2 Centre(Selectable* s) {
    // Opposite corners are averaged, which also gives the centre of a turned rectangle: (0, 0) and
    // (100, 40) give (50, 20).
    auto c = s->rectTransform()->GetWorldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

std::optional<Vector2> DirectionOf(const InputEvent& e) {
    if (e.type == InputEventType::KeyDown) {
        switch (e.key) {
        case Key::Up: return Vector2{0, 1};
        case Key::Down: return Vector2{0, -1};
        case Key::Left: return Vector2{-1, 0};
        case Key::Right: return Vector2{1, 0};
        default: return std::nullopt;
        }
    }
    if (e.type == InputEventType::ButtonDown) {
        switch (e.button) {
        case GamepadButton::DPadUp: return Vector2{0, 1};
        case GamepadButton::DPadDown: return Vector2{0, -1};
        case GamepadButton::DPadLeft: return Vector2{-1, 0};
        case GamepadButton::DPadRight: return Vector2{1, 0};
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

bool IsSubmit(const InputEvent& e) {
    return (e.type == InputEventType::KeyDown && e.key == Key::Return) ||
           (e.type == InputEventType::ButtonDown && e.button == GamepadButton::South);
}

} // namespace

// A hidden focus yields null although selected_ keeps its object, so submit and slider steps have
// no effect until MoveFocus shows it.
Selectable* EventSystem::focused() const {
    if (!focusVisible_) return nullptr;
    GameObject* g = selected_.get();
    Selectable* s = g ? g->GetComponent<Selectable>() : nullptr;
    return s && s->IsInteractable() ? s : nullptr;
}

// Gathers the selectables that own the visited graphics, then keeps those whose centre can be hit.
// Both the canvases and the finds within each are reversed, so the last visited come first;
// PressShortcut takes the first match in this order.
static std::vector<Selectable*> Reachable(EventSystem& es, bool navigableOnly) {
    std::vector<Selectable*> out;
    auto roots = Canvas::RootCanvases();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        std::vector<Selectable*> inCanvas;
        (*it)->VisitGraphics([&](Graphic* g, const GroupState& state, const Rect*) {
            if (!state.blocksRaycasts || !state.interactable) return;
            Selectable* s = g->GetComponentInParent<Selectable>();
            if (!s || (navigableOnly && !s->navigable) || !s->IsInteractable()) return;
            if (std::find(inCanvas.begin(), inCanvas.end(), s) == inCanvas.end()) inCanvas.push_back(s);
        });
        out.insert(out.end(), inCanvas.rbegin(), inCanvas.rend());
    }
    // only what a pointer at its centre would reach: nothing behind a panel or outside a mask
    std::erase_if(out, [&](Selectable* s) {
        // The front hit may be a child of the selectable, such as its label, so its ancestors are
        // searched; an unrelated object in front rules the widget out.
        auto hits = es.RaycastAll(Centre(s));
        if (hits.empty()) return true;
        for (Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
            if (t->gameObject() == s->gameObject()) return false;
        return true;
    });
    return out;
}

std::vector<Selectable*> EventSystem::ReachableSelectables() { return Reachable(*this, true); }

void EventSystem::MoveFocus(Vector2 direction) {
    std::vector<Selectable*> reach = ReachableSelectables();
    if (reach.empty()) return;
    GameObject* g = selected_.get();
    Selectable* current = g ? g->GetComponent<Selectable>() : nullptr;
    // A selection that has become unreachable, say behind a newly opened panel, counts as none,
    // and the search starts over.
    if (std::find(reach.begin(), reach.end(), current) == reach.end()) current = nullptr;
    if (!current) {
        // the first step lands on the topmost, leftmost of what can be reached
        Selectable* first = reach.front();
        for (Selectable* s : reach) {
            Vector2 a = Centre(s), b = Centre(first);
            // Centres within half a pixel in height count as one row: 300.3 and 300.0 tie, and the
            // smaller x wins.
            if (a.y > b.y + 0.5f || (std::abs(a.y - b.y) <= 0.5f && a.x < b.x)) first = s;
        }
        SetSelectedGameObject(first->gameObject());
        focusVisible_ = true;
        return;
    }
    if (!focusVisible_) {
        // the selection comes into sight where it is
        focusVisible_ = true;
        return;
    }
    const Vector2 from = Centre(current);
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : reach) {
        if (s == current) continue;
        const Vector2 v = Centre(s) - from;
        const float along = v.x * direction.x + v.y * direction.y;
        if (along <= 0.5f) continue;
        // The sideways distance counts double. Moving right, an offset of (100, 0) scores 100 and
        // (60, 30) scores 60 + 2 * 30 = 120, so the farther but aligned widget wins.
        const float across = std::abs(v.x * direction.y - v.y * direction.x);
        // straight ahead beats nearer but off to the side
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = s;
            bestScore = score;
        }
    }
    if (best) SetSelectedGameObject(best->gameObject());
}

bool EventSystem::PressShortcut(const InputEvent& e) {
    // Buttons with navigable off are included, so they still answer shortcuts. The reach test
    // keeps a button covered by a panel from answering.
    for (Selectable* s : Reachable(*this, false)) {
        auto* b = dynamic_cast<Button*>(s);
        if (b && b->AnswersTo(e)) {
            b->Press();
            // Returns at once, because the press may have changed the widgets the list points to.
            return true;
        }
    }
    return false;
}

void EventSystem::Navigate() {
    if (!sendNavigationEvents || Input::events().empty()) return;
    // a copy: a press may load a scene or feed more input
    const std::vector<InputEvent> events = Input::events();
    for (const InputEvent& e : events) {
        if (e.type != InputEventType::KeyDown && e.type != InputEventType::ButtonDown) continue;
        // Tested per event, since an earlier one may have focused a field; the rest of the frame's
        // keys are then left alone.
        if (InputField::AnyFocused()) return;
        // A shortcut consumes the event, so Return or an arrow key bound to a button neither
        // submits nor moves the focus.
        if (PressShortcut(e)) continue;
        if (auto dir = DirectionOf(e)) {
            // a focused slider takes the steps along its own direction; the others move the focus
            auto* slider = dynamic_cast<Slider*>(focused());
            if (slider && slider->StepFromKey(*dir)) {
                // a key's step is a finished change, as a lifted finger is: the components
                // beside the slider store or apply it now
                PointerEventData up;
                up.pointerPress = slider->gameObject();
                ExecuteEvent<IPointerUpHandler>(slider->gameObject(), [&up](IPointerUpHandler& h) { h.OnPointerUp(up); });
                continue;
            }
            MoveFocus(*dir);
        } else if (IsSubmit(e)) {
            if (Selectable* f = focused())
                ExecuteEvent<ISubmitHandler>(f->gameObject(), [](ISubmitHandler& h) { h.OnSubmit(); });
        }
    }
}

} // namespace engine::ui
