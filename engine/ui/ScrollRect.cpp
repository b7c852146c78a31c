/*
 * Moves a content rectangle behind a viewport and, when clamped, pushes it back wherever it leaves
 * a gap. Drags, the wheel and the normalized setters all turn their input into the units of the
 * content's parent and pass through Move. Bounds measures content and viewport in the viewport's
 * space, and Hold uses that to correct the content's anchored position. LateUpdate repeats the
 * hold each frame, which also catches changes of size that no Move caused.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {
namespace {

/// the offset that brings [lo, hi] over [viewLo, viewHi]; content that fits is pinned
/// to `pinHigh`'s side
float HoldOffset(float lo, float hi, float viewLo, float viewHi, bool pinHigh) {
    // Content from 0 to 50 in a view from 0 to 100 moves by 50 when pinned high and by 0 when
    // pinned low.
    if (hi - lo <= viewHi - viewLo) return pinHigh ? viewHi - hi : viewLo - lo;
    // Content longer than the view can leave a gap at one end only, so one correction is enough:
    // 10 to 200 over 0 to 100 gives -10.
    if (lo > viewLo) return viewLo - lo;
    if (hi < viewHi) return viewHi - hi;
    return 0;
}

} // namespace

RectTransform* ScrollRect::view() {
    if (RectTransform* v = viewport.get()) return v;
    auto* own = GetComponent<RectTransform>();
    return own ? own : gameObject()->AddComponent<RectTransform>();
}

// The content box surrounds all four corners, so turned or scaled content is measured too. False
// without content or when the corners have no finite place in the viewport; the boxes must not be
// used then.
bool ScrollRect::Bounds(Rect& contentBox, Rect& viewBox) {
    RectTransform* c = content.get();
    if (!c) return false;
    RectTransform* v = view();
    viewBox = v->rect();
    auto corners = c->GetWorldCorners();
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const Vector3& w : corners) {
        Vector3 p = v->transform()->InverseTransformPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    contentBox = Rect::MinMax(lo, hi);
    return std::isfinite(lo.x) && std::isfinite(hi.y);
}

void ScrollRect::Move(Vector2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta != Vector2{}) {
        c->SetAnchoredPosition(c->anchoredPosition() + delta);
        // Listeners hear the place before the hold; if Hold has to correct it, they are called
        // again with the final one.
        onValueChanged.Invoke(c->anchoredPosition());
    }
    if (movementType == ScrollMovement::Clamped) Hold();
}

void ScrollRect::Hold() {
    Rect cb, vb;
    if (!Bounds(cb, vb)) return;
    Vector3 off{horizontal ? HoldOffset(cb.x, cb.xMax(), vb.x, vb.xMax(), false) : 0.0f,
                vertical ? HoldOffset(cb.y, cb.yMax(), vb.y, vb.yMax(), true) : 0.0f, 0};
    if (off.x == 0 && off.y == 0) return;
    RectTransform* c = content.get();
    // viewport units to the content's parent units
    Vector3 world = view()->transform()->TransformVector(off);
    Transform* parent = c->transform()->parent();
    Vector3 local = parent ? parent->InverseTransformVector(world) : world;
    c->SetAnchoredPosition(c->anchoredPosition() + Vector2{local.x, local.y});
    onValueChanged.Invoke(c->anchoredPosition());
}

float ScrollRect::verticalNormalizedPosition() {
    Rect cb, vb;
    if (!Bounds(cb, vb) || cb.height <= vb.height) return 1;
    // Content 300 high in a view from 0 to 100 has its bottom at -200 when its top shows: 200 /
    // 200 = 1.
    return Mathf::Clamp01((vb.y - cb.y) / (cb.height - vb.height));
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
    Rect cb, vb;
    if (std::isnan(t) || !Bounds(cb, vb) || cb.height <= vb.height) return;
    // The inverse of the getter: for the same sizes, 0.25 wants the content's bottom at 0 - 0.25 *
    // 200 = -50.
    const float wantMin = vb.y - Mathf::Clamp01(t) * (cb.height - vb.height);
    const bool was = vertical;
    // Move drops the delta of a disabled axis, so the axis is switched on for this call and put
    // back after it. Listeners called by Move see it enabled.
    vertical = true;
    Vector3 world = view()->transform()->TransformVector({0, wantMin - cb.y, 0});
    Transform* parent = content->transform()->parent();
    Vector3 local = parent ? parent->InverseTransformVector(world) : world;
    Move({0, local.y});
    vertical = was;
}

float ScrollRect::horizontalNormalizedPosition() {
    Rect cb, vb;
    if (!Bounds(cb, vb) || cb.width <= vb.width) return 0;
    // Content flush with the left edge gives 0, and the value grows as the content moves left.
    return Mathf::Clamp01((vb.x - cb.x) / (cb.width - vb.width));
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
    Rect cb, vb;
    if (std::isnan(t) || !Bounds(cb, vb) || cb.width <= vb.width) return;
    const float wantMin = vb.x - Mathf::Clamp01(t) * (cb.width - vb.width);
    const bool was = horizontal;
    horizontal = true;
    Vector3 world = view()->transform()->TransformVector({wantMin - cb.x, 0, 0});
    Transform* parent = content->transform()->parent();
    Vector3 local = parent ? parent->InverseTransformVector(world) : world;
    Move({local.x, 0});
    horizontal = was;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}
void ScrollRect::OnBeginDrag(PointerEventData&) { dragging_ = true; }
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c) return;
    // screen pixels to the content's parent units
    Transform* parent = c->transform()->parent();
    Vector3 local = parent ? parent->InverseTransformVector({e.delta.x, e.delta.y, 0}) : Vector3{e.delta.x, e.delta.y, 0};
    Move({local.x, local.y});
}

void ScrollRect::OnScroll(PointerEventData& e) {
    Vector2 d = e.scrollDelta * scrollSensitivity;
    // the wheel turned up shows what lies above
    Move(vertical ? Vector2{0, -d.y} : Vector2{d.y, 0});
}

void ScrollRect::LateUpdate() {
    if (movementType == ScrollMovement::Clamped && content) Hold();
}

} // namespace engine::ui
