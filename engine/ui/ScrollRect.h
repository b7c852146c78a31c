#pragma once
// ScrollRect: a content rectangle moved by dragging (or the mouse wheel) behind a
// viewport. With Clamped movement the content never leaves a gap: content larger
// than the viewport keeps it covered, smaller content stays at the top left.

#include "engine/ui/EventSystem.h"
#include "engine/ui/Events.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class ScrollMovement { Unrestricted, Clamped };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<RectTransform> content;
    /// the visible window; this object's rectangle when null
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Clamped;
    /// canvas units per wheel step
    float scrollSensitivity = 30;

    /// 0 = bottom, 1 = top (1 when the content fits)
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float t);
    /// 0 = left, 1 = right (0 when the content fits)
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float t);

    /// the content moved (its anchored position)
    Event<Vector2> onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;

private:
    RectTransform* view();
    /// content and viewport in the viewport's local space
    bool Bounds(Rect& contentBox, Rect& viewBox);
    /// moves the content by `delta` canvas units (only along enabled axes), then holds it
    void Move(Vector2 delta);
    void Hold();
    bool dragging_ = false;
};

} // namespace engine::ui
