#pragma once
// EventTrigger: pointer events of this object handed to press actions, for scene
// builders that bind an event (a drag area's drag) to a component's method by name.
// A by-name binding without a fixed argument receives the PointerEventData*.
// Like any drag handler it takes the drags of its object from the parents.

#include "engine/ui/EventSystem.h"
#include "engine/ui/Events.h"

#include <array>

namespace engine::ui {

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag, Scroll, Count };

class EventTrigger : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler {
public:
    Event<PointerEventData*>& On(EventTriggerType type) { return events_[static_cast<size_t>(type)]; }

    void OnPointerDown(PointerEventData& e) override { On(EventTriggerType::PointerDown).Invoke(&e); }
    void OnPointerUp(PointerEventData& e) override { On(EventTriggerType::PointerUp).Invoke(&e); }
    void OnPointerClick(PointerEventData& e) override { On(EventTriggerType::PointerClick).Invoke(&e); }
    void OnBeginDrag(PointerEventData& e) override { On(EventTriggerType::BeginDrag).Invoke(&e); }
    void OnDrag(PointerEventData& e) override { On(EventTriggerType::Drag).Invoke(&e); }
    void OnEndDrag(PointerEventData& e) override { On(EventTriggerType::EndDrag).Invoke(&e); }
    void OnScroll(PointerEventData& e) override { On(EventTriggerType::Scroll).Invoke(&e); }

private:
    std::array<Event<PointerEventData*>, static_cast<size_t>(EventTriggerType::Count)> events_;
};

} // namespace engine::ui
