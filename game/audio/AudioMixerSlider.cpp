#include "game/audio/AudioMixerSlider.h"

#include <cmath>

namespace Tavrin {

using namespace engine;

float AudioMixerSlider::Pa2Db(float pa) { return 20.0f * std::log10(Mathf::Clamp(pa, 0.0001f, 10.0f)); }

float AudioMixerSlider::Db2Pa(float db) { return std::pow(10.0f, Mathf::Clamp(db, -80.0f, 20.0f) / 20.0f); }

void AudioMixerSlider::UpdateAudioMixer(float value) {
    if (!audioMixer) return;
    if (!audioMixer->SetFloat(parameterName, Pa2Db(value)) && !warned_) {
        warned_ = true;
        Log::Warning("AudioMixerSlider - the mixer {} has no parameter {}", audioMixer->name(), parameterName);
    }
}

void AudioMixerSlider::Awake() { slider = GetComponent<ui::Slider>(); }

void AudioMixerSlider::OnEnable() {
    if (!slider) return;
    UpdateAudioMixer(slider->value());
    listener_ = slider->onValueChanged.AddListener([this](float v) { UpdateAudioMixer(v); });
}

void AudioMixerSlider::Start() {
    if (slider) UpdateAudioMixer(slider->value());
}

void AudioMixerSlider::OnDisable() {
    // only our own listener: the slider's other listeners (the one that stores the
    // value in the preferences) must keep hearing it
    if (slider && listener_) slider->onValueChanged.RemoveListener(listener_);
    listener_ = 0;
}

} // namespace Tavrin
