#include "engine/ui/EventSystem.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine::ui {

EventSystem::EventSystem() {
    Runtime::Get().AddHook(Phase::PreUpdate, [this] { Process(); }, -100);
}

EventSystem& EventSystem::Get() { return Runtime::Get().System<EventSystem>(); }

EventSystem* EventSystem::Find() {
    return Runtime::Exists() ? Runtime::Get().FindSystem<EventSystem>() : nullptr;
}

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

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    std::vector<RaycastResult> out;
    auto roots = Canvas::RootCanvases();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        Canvas* canvas = *it;
        std::vector<RaycastResult> hits;
        canvas->VisitGraphics([&](Graphic* g, const GroupState& state, const Rect* clip) {
            if (!g->raycastTarget || !state.blocksRaycasts) return;
            if (clip && !clip->Contains(screen)) return;
            if (!g->rectTransform()->ContainsScreenPoint(screen)) return;
            hits.push_back({g->gameObject(), g, canvas});
        });
        out.insert(out.end(), hits.rbegin(), hits.rend());
    }
    return out;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

bool EventSystem::IsPressed(const GameObject* g) const {
    for (const auto& [id, p] : pointers_)
        if (p.down && g && p.data.pointerPress.get() == g) return true;
    return false;
}

void EventSystem::SetSelectedGameObject(GameObject* g) {
    if (selected_.get() == g) return;
    GameObject* old = selected_.get();
    selected_ = g;
    if (old) ExecuteEvent<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (g) ExecuteEvent<ISelectHandler>(g, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process() {
    for (Canvas* c : Canvas::RootCanvases()) c->UpdateLayout();

    // The frame's presses and releases in the order they came, so that a tap whose
    // down and up fall into one frame still clicks. Moves are left to the state below:
    // a pointer drags once a frame, to where it ended up. The mouse counts while no
    // touch is down, as in the state pass.
    const bool touching = !Input::touches().empty();
    std::vector<int> stepped;
    for (const InputEvent& e : Input::events()) {
        if (e.type != InputEventType::PointerDown && e.type != InputEventType::PointerUp) continue;
        if (e.pointerId < 0 && (e.mouseButton != 0 || touching)) continue;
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
    auto hits = RaycastAll(position);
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
    d.useDragThreshold = true;
    d.pressPosition = d.position;

    // pressing somewhere else drops the selection
    if (FindEventHandler<ISelectHandler>(hit) != selected_.get()) SetSelectedGameObject(nullptr);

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
        const float moved = (d.position - d.pressPosition).magnitude();
        if (d.useDragThreshold && moved < pixelDragThreshold) return;
        ExecuteEvent<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    if (d.pointerPress.get() != drag) {
        ExecuteEvent<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    if (d.delta != Vector2{})
        ExecuteEvent<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

} // namespace engine::ui
