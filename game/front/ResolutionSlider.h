#pragma once
// ResolutionSlider: the render-scale slider of the settings panel. Its value, in
// [min, 1], is the fraction of the window's resolution the 3D pass draws at. While
// active it measures the frame rate (smoothed frame time, and a running average
// that stops growing once its sum passes 72000, about 20 s at 60 frames per second),
// from which it can suggest a scale once per installation (the world menu asks).
// A SliderPreference on the same slider keeps the value.

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"

namespace game {

class ResolutionSlider : public engine::Behaviour, public engine::ui::IPointerUpHandler {
public:
    /// frames per second that count as full speed
    int targetFps = 60;
    /// the slider's lowest value: the render scale never goes below half
    float min = 0.5f;
    /// the lowest value a suggestion gives
    float minSuggest = 0.5f;
    float fpsSum = 0;
    int fpsSample = 0;
    /// the smoothed frame rate
    float fps = 0;
    /// the slider of the same object, taken when the component is created
    engine::Ref<engine::ui::Slider> slider;
    /// the smoothed frame time, seconds
    float deltaTime = 0;

    static constexpr float kSampleLimit = 72000;

    /// scales the render buffers to the slider's value in width and height
    void UpdateResolution();
    /// moves the slider to the suggested scale, applies and returns it
    float SuggestResolution();
    /// the current fps as one more sample, unless the sum is already past the limit
    void AddFpsSample();
    /// one frame of `unscaledDelta` seconds into the measurement
    void Measure(float unscaledDelta);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;

    DEADLINE_METHODS(ResolutionSlider, engine::Behaviour, DEADLINE_METHOD(ResolutionSlider, UpdateResolution),
                     DEADLINE_METHOD(ResolutionSlider, SuggestResolution))
};

} // namespace game
