/*
 * Keeps a value inside a range and shows it through the anchors of a fill and a handle. Pointer
 * input, key steps and the setters all end in Set, which limits the value, redraws and then tells
 * listeners about a real change. Direction matters only where the value meets the screen: in
 * drawing, in reading the pointer and in key steps.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float Slider::Held(float v) const {
    // The range may run backwards, with min_ above max_, but the clamp needs its ends in order.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    // Rounding comes before the clamp, so the limits win: in a range of 0 to 2.5, 2.6 rounds to 3
    // and is held at 2.5.
    if (wholeNumbers) v = std::round(v);
    return Mathf::Clamp(v, lo, hi);
}

void Slider::SetRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    min_ = min;
    max_ = max;
    // The old value may lie outside the new range; listeners hear of it if it has to move.
    Set(value_, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    float held = Held(v);
    bool changed = held != value_;
    value_ = held;
    // Redrawn even for an unchanged value, as a new range moves its place on the slider.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // A range without length has no fraction to work out, so it counts as the start.
    if (Mathf::Approximately(min_, max_)) return 0;
    return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return;
    SetValue(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(t)));
}

void Slider::UpdateVisuals() {
    if (!gameObject()) return;
    const float n = normalizedValue();
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    if (RectTransform* fill = fillRect.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        float& start = vertical ? lo.y : lo.x;
        float& end = vertical ? hi.y : hi.x;
        // At 0.3 from right to left the fill spans 0.7 to 1; from left to right it spans 0 to 0.3.
        if (reversed) start = 1 - n;
        else end = n;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        // Both anchors meet at this point along the slider and stay spread across it.
        float at = reversed ? 1 - n : n;
        Vector2 lo{0, 0}, hi{1, 1};
        if (vertical) lo.y = hi.y = at;
        else lo.x = hi.x = at;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::UpdateFromPointer(const PointerEventData& e) {
    // The anchors are fractions of the handle's parent, so the pointer is measured there and the
    // handle lands under it. Without a handle the fill's parent serves, and failing both, the
    // slider itself.
    RectTransform* area = rectTransform();
    if (RectTransform* handle = handleRect.get()) {
        if (Transform* p = handle->transform()->parent())
            if (auto* rt = p->gameObject()->GetComponent<RectTransform>()) area = rt;
    } else if (RectTransform* fill = fillRect.get()) {
        if (Transform* p = fill->transform()->parent())
            if (auto* rt = p->gameObject()->GetComponent<RectTransform>()) area = rt;
    }
    const Rect r = area->rect();
    const Vector2 local = area->ScreenToLocalPoint(e.position);
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const float span = vertical ? r.height : r.width;
    // Written this way round so that a span that is not a number is turned away too.
    if (!(span > 0)) return;
    float t = vertical ? (local.y - r.y) / span : (local.x - r.x) / span;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

bool Slider::StepFromKey(Vector2 dir) {
    if (!IsInteractable()) return false;
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    float along = vertical ? dir.y : dir.x;
    if (along == 0) return false;
    // on screen toward the end that shows the larger value
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) along = -along;
    // A range of 0 to 50 steps by 5. In a backward range the fractional step is negative, so it
    // still leads toward max_.
    const float step = wholeNumbers ? 1.0f : (max_ - min_) / 10;
    SetValue(value_ + (along > 0 ? step : -step));
    // True even when the value already sits at its end and cannot move.
    return true;
}

void Slider::OnEnable() { UpdateVisuals(); }

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    pressed_ = true;
    Select();
    UpdateFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    // Only a press that was accepted may drag the value.
    if (!pressed_ || !IsInteractable()) return;
    UpdateFromPointer(e);
}

// Without the threshold the value follows the pointer from its first movement.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnPointerUp(PointerEventData&) {
    if (!pressed_) return;
    pressed_ = false;
    // Also runs when the slider was disabled during the press, so a listener still learns that it
    // ended.
    onPointerUp.Invoke();
}

} // namespace engine::ui
