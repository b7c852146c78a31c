#pragma once
// Slider: a value between minValue and maxValue set by pressing or dragging along
// the slider (or from code). onValueChanged runs at every change of the value,
// including one made from code; onPointerUp runs when the finger that pressed the
// slider leaves it (components beside the slider can also take IPointerUpHandler).

#include "engine/ui/Selectable.h"

namespace engine::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IDragHandler,
               public IInitializePotentialDragHandler {
public:
    /// shown filled up to the value (its anchors are set), optional
    Ref<RectTransform> fillRect;
    /// moved to the value (its anchors are set), optional; its parent is the area
    /// that the pointer is measured against
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    /// values are rounded to whole numbers
    bool wholeNumbers = false;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    /// the value is held in the new range (listeners hear when that moves it)
    void SetMinValue(float v) { SetRange(v, max_); }
    void SetMaxValue(float v) { SetRange(min_, v); }
    void SetRange(float min, float max);

    float value() const { return value_; }
    /// held in the range, rounded when wholeNumbers; listeners hear when it changes;
    /// a value that is not a number is ignored
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    /// 0..1 across the range
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    /// a key or d-pad step in screen direction `dir`: a tenth of the range (one for whole
    /// numbers) along the slider's own axis; false when `dir` is across it (or it cannot react)
    bool StepFromKey(Vector2 dir);

    Event<float> onValueChanged;
    Event<> onPointerUp;

    void OnEnable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;

private:
    void Set(float v, bool notify);
    float Held(float v) const;
    void UpdateVisuals();
    void UpdateFromPointer(const PointerEventData& e);

    float min_ = 0, max_ = 1, value_ = 0;
    bool pressed_ = false;
};

} // namespace engine::ui
