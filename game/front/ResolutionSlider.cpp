#include "game/front/ResolutionSlider.h"

#include "engine/render/Screen.h"

#include <algorithm>

namespace game {

using namespace engine;

void ResolutionSlider::Awake() { slider = GetComponent<ui::Slider>(); }

void ResolutionSlider::OnEnable() {
    if (!slider) return;
    slider->SetRange(min, 1);
    Log::Info("Resolution slider {}", slider->value());
    UpdateResolution();
}

void ResolutionSlider::UpdateResolution() {
    if (slider) ScalableBufferManager::ResizeBuffers(slider->value(), slider->value());
}

void ResolutionSlider::AddFpsSample() {
    if (fpsSum > kSampleLimit) return;
    fpsSum += fps;
    fpsSample += 1;
}

void ResolutionSlider::Measure(float unscaledDelta) {
    // the smoothing starts from the first frame's own length: started from 0 it would
    // report ten times the real rate for the first frame and lift the average that a
    // suggestion two seconds later rests on
    if (deltaTime == 0 && unscaledDelta > 0) deltaTime = unscaledDelta;
    else deltaTime += (unscaledDelta - deltaTime) * 0.1f;
    // a frame of no time (a test, a stalled clock) has no rate to count
    if (!(deltaTime > 0)) return;
    fps = 1 / deltaTime;
    AddFpsSample();
}

void ResolutionSlider::Update() { Measure(Time::unscaledDeltaTime); }

float ResolutionSlider::SuggestResolution() {
    if (!slider) return 0;
    // before the first measured frame there is no average to go by: the slider stays
    if (fpsSample > 0 && targetFps > 0) {
        float s = (fpsSum / fpsSample - 0.1f * fps) / targetFps;
        s = Mathf::Clamp(s, min, 1.0f);
        s = std::max(minSuggest, s);
        slider->SetValue(s);
    }
    UpdateResolution();
    return slider->value();
}

void ResolutionSlider::OnPointerUp(ui::PointerEventData&) { UpdateResolution(); }

} // namespace game
