/*
 * Routes the slider's value into UpdateSwitcher, through a listener or on pointer release
 * depending on updateMode.
 */
#include "game/data/SliderSwitcher.h"

namespace game {

using namespace engine;

void SliderSwitcher::Listen() {
    // A non-zero listener_ makes the repeat call from Start harmless; that call catches a mode set
    // after Awake.
    if (listener_ || !slider || updateMode != Mode::OnValueChanged) return;
    listener_ = slider->onValueChanged.AddListener([this](float v) { UpdateSwitcher(v); });
}

void SliderSwitcher::Awake() {
    slider = GetComponent<ui::Slider>();
    Listen();
}

void SliderSwitcher::Start() {
    Listen();
    if (slider) UpdateSwitcher(slider->value());
}

void SliderSwitcher::OnDestroy() {
    // The listener captures this, so it must not outlive the component.
    if (slider && listener_) slider->onValueChanged.RemoveListener(listener_);
    listener_ = 0;
}

void SliderSwitcher::OnPointerUp(ui::PointerEventData&) {
    if (updateMode == Mode::OnPointUp && slider) UpdateSwitcher(slider->value());
}

void SliderSwitcher::UpdateSwitcher(float value) {
    for (const Switcher& s : switcherList)
        if (GameObject* g = s.ganeObject.get()) g->SetActive(s.min <= value && value <= s.max);
}

} // namespace game
