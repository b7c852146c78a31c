#pragma once
// AudioMixerSlider: a settings slider that drives one exposed volume of the audio
// mixer. The slider moves in linear amplitude (1 = full, 0 = silent); the mixer
// takes decibels.

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"

#include <string>

namespace Tavrin {

class AudioMixerSlider : public engine::Behaviour {
public:
    engine::AudioMixerPtr audioMixer;
    /// an exposed mixer parameter, in dB
    std::string parameterName;
    /// the slider of the same object, taken when the component is created
    engine::Ref<engine::ui::Slider> slider;

    /// sets the mixer parameter to Pa2Db(value)
    void UpdateAudioMixer(float value);

    /// 20 log10(clamp(pa, 0.0001, 10)): 1 is 0 dB, 0.0001 and below -80 dB, 10 is +20 dB
    static float Pa2Db(float pa);
    /// 10^(clamp(db, -80, 20) / 20), the inverse
    static float Db2Pa(float db);

    void Awake() override;
    void OnEnable() override;
    /// once more after the scene's other components (a preference-bound slider) set the value
    void Start() override;
    void OnDisable() override;

private:
    int listener_ = 0;
    bool warned_ = false;
};

} // namespace Tavrin
