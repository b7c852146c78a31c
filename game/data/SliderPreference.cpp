#include "game/data/SliderPreference.h"

#include "engine/core/PlayerPrefs.h"

namespace game {

using namespace engine;

void SliderPreference::Awake() { slider = GetComponent<ui::Slider>(); }

void SliderPreference::OnEnable() {
    if (!slider || parameterName.empty() || !PlayerPrefs::HasKey(parameterName)) return;
    // a key holding another kind of value reads as the slider's own value; the slider
    // holds anything else (an older range, a hand-edited file) inside its range
    slider->SetValue(PlayerPrefs::GetFloat(parameterName, slider->value()));
}

void SliderPreference::OnPointerUp(ui::PointerEventData&) { Save(); }

void SliderPreference::Save() {
    if (!slider || parameterName.empty()) return;
    PlayerPrefs::SetFloat(parameterName, slider->value());
    PlayerPrefs::Save();
}

} // namespace game
