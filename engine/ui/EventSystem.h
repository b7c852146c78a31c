#pragma once
// The pointer event system: each frame (hook PreUpdate) it reads engine::Input,
// finds the topmost UI graphic under every pointer and sends pointer down, up,
// click, begin drag, drag and end drag to the handlers on that object or the
// nearest ancestor that has one. Every handler of the interface on that object
// hears the event (a slider and a component beside it both hear pointer up).
//
// Pointers: every touch is one pointer (its finger id); the mouse's left button is
// one more (id -1) while no touch is down. A graphic is hit when it is active,
// enabled, a raycast target, not under a group that lets rays through and not
// clipped by a mask; canvases with a higher sortingOrder are hit first, and within
// a canvas what draws later is hit first. A non-interactable widget still catches
// the pointer: it ignores the press, it does not pass it on.
//
// A click is a release over the object that took the press, without a drag having
// started elsewhere. A drag starts once the pointer has moved pixelDragThreshold
// pixels from where it went down (at once for handlers that ask for it); when the
// dragged object is not the pressed one, the pressed one gets pointer up and no
// click.
//
// Keyboard and controller (after the pointers, key and button presses in their
// order): a Button's shortcuts press it, Escape or the east button press a back
// button; arrow keys or the d-pad move a visible focus between the selectables a
// pointer could reach now (the first press picks the topmost, then the nearest in
// that direction), except that a focused slider takes the steps along its own
// direction, a tenth of its range each (then its object hears pointer up, as if a
// finger had let go); Return or the south button submit the focused one. The topmost
// reachable button of a shortcut wins, one per press. Nothing of this while an
// input field takes typed text; a pointer press hides the focus again.

#include "engine/core/Engine.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace engine::ui {

class Canvas;
class Graphic;
class Selectable;

struct PointerEventData {
    /// -1 the mouse, otherwise the touch's finger id
    int pointerId = -1;
    /// screen pixels, origin bottom left
    Vector2 position;
    /// pixels moved since the previous frame's event
    Vector2 delta;
    Vector2 pressPosition;
    /// mouse wheel steps this frame
    Vector2 scrollDelta;
    /// the object under the pointer now
    Ref<GameObject> pointerCurrentRaycast;
    /// the object that took the press (pointer down handler, else click handler)
    Ref<GameObject> pointerPress;
    /// the object hit when the press began
    Ref<GameObject> rawPointerPress;
    /// the object that takes drag events
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    bool eligibleForClick = false;
    /// a potential drag handler may clear it to start dragging at the first movement
    bool useDragThreshold = true;
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
struct ISubmitHandler { virtual ~ISubmitHandler() = default; virtual void OnSubmit() = 0; };
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };

/// Calls `fn` on every active, enabled component of `g` that implements T; false when none does.
template <class T, class F>
bool ExecuteEvent(GameObject* g, F&& fn) {
    if (!g || !g->activeInHierarchy()) return false;
    std::vector<T*> handlers;
    for (auto& c : g->components()) {
        if (c->IsDestroyPending()) continue;
        if (auto* b = c->template As<Behaviour>(); b && !b->enabled()) continue;
        if (auto* h = c->template As<T>()) handlers.push_back(h);
    }
    for (T* h : handlers) fn(*h);
    return !handlers.empty();
}

/// `g` or its nearest ancestor with an active, enabled handler of T; null when none.
template <class T>
GameObject* FindEventHandler(GameObject* g) {
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (c->IsDestroyPending() || !c->template As<T>()) continue;
            if (auto* b = c->template As<Behaviour>(); b && !b->enabled()) continue;
            return o;
        }
    }
    return nullptr;
}

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
};

class EventSystem final : public RuntimeSystem {
public:
    EventSystem();
    ~EventSystem() override;
    /// the event system of the live runtime (created, with its hook, on first use)
    static EventSystem& Get();
    static EventSystem* Find();

    /// pixels a pointer moves before a drag begins
    float pixelDragThreshold = 10;
    /// false: no pointer events are sent (the layout still runs)
    bool sendPointerEvents = true;
    /// false: keys and controller buttons neither move the focus nor press shortcuts
    bool sendNavigationEvents = true;
    /// the frame drawn around the focused selectable
    Color focusColor{1, 0.82f, 0.15f, 1};
    /// canvas units
    float focusWidth = 4;

    /// the graphics under a screen point, topmost first
    std::vector<RaycastResult> RaycastAll(Vector2 screen);
    /// true when a pointer-catching graphic lies under the screen point
    bool IsPointerOverUI(Vector2 screen) { return !RaycastAll(screen).empty(); }
    /// the pointer's state; null when that pointer is not known
    const PointerEventData* pointer(int pointerId) const;
    /// some pointer holds `g` pressed
    bool IsPressed(const GameObject* g) const;
    /// the mouse pointer is over `g` or a child of it that passes its clicks to `g`
    bool IsHovered(const GameObject* g) const;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    /// tells the old selection OnDeselect and the new one OnSelect
    void SetSelectedGameObject(GameObject* g);
    /// the selection shown with a frame (reached by keys or controller), null when none
    Selectable* focused() const;
    /// the selectables a keyboard or controller can reach now: navigable, interactable
    /// and under a pointer at their centre (not hidden behind a panel); topmost first
    std::vector<Selectable*> ReachableSelectables();
    /// moves the focus one step in `direction` (screen, y up); the first step takes the topmost
    void MoveFocus(Vector2 direction);

    /// Projects a world point to screen pixels (nullopt behind the camera). The
    /// renderer sets it to the main camera's projection; UI that follows world
    /// points (floating numbers) uses it.
    std::function<std::optional<Vector2>(Vector3)> worldToScreen;

    /// one frame of pointer processing (the PreUpdate hook calls it)
    void Process();

    // ---- canvases register themselves ----
    void Register(Canvas* c);
    void Unregister(Canvas* c);
    std::vector<Canvas*> canvases() const;
    uint64_t NextCanvasSeq() { return ++canvasSeq_; }

private:
    friend class Canvas;
    struct Pointer {
        PointerEventData data;
        bool down = false;
    };
    void Step(Pointer& p, Vector2 position, bool down, bool fresh);
    /// RaycastAll; `layOut` false when the canvases were laid out just before and nothing ran since
    std::vector<RaycastResult> Raycast(Vector2 screen, bool layOut);
    void Press(Pointer& p);
    void Release(Pointer& p);
    void Drag(Pointer& p);
    void Navigate();
    bool PressShortcut(const InputEvent& e);

    std::map<int, Pointer> pointers_;
    std::vector<Ref<Canvas>> canvases_;
    uint64_t canvasSeq_ = 0;
    Ref<GameObject> selected_;
    bool focusVisible_ = false;
    /// Process has laid every canvas out and no handler has run since
    bool layoutFresh_ = false;
};

} // namespace engine::ui
