#pragma once
// Bar: one of the HUD's resource bars (health, fuel, ammunition). The run controller
// writes `value` each frame; each physics step the bar fills its image and, while the
// value is below `alertValue`, pulses its colour and height and sounds its alert.

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

namespace game {

class Bar : public engine::Behaviour {
public:
    /// fraction below which the bar alerts; a bar with 0 or less is not driven at all
    float alertValue = 0;
    /// the filled image showing the value
    engine::Ref<engine::ui::Image> fillImage;
    /// colour the bar pulses to while alerting
    engine::Color alertColor = engine::Color::red();
    /// alert sound played while alerting; optional
    engine::Ref<engine::AudioSource> alert;
    /// the fraction to show, 0..1
    float value = 1;
    /// the image on the bar's own object, found when it first runs
    engine::Ref<engine::ui::Image> image;
    engine::Vector3 defaultScale{1, 1, 1};
    engine::Color defaultColor = engine::Color::white();
    bool isAlerting = false;

    /// true once the run has ended: the bar still shows its value, but alerts no more
    bool stopped = false;

    void SetValue(float v) { value = v; }
    /// The run ended: the pulse and the sound stop at once, the bar takes its own colour
    /// and height again and alerts no more.
    void StopAlert();
    /// a pick-up: the bar's height jumps to five times and eases back over half a second
    void Jump();

    void Start() override;
    void FixedUpdate() override;

    DEADLINE_METHODS(Bar, engine::Behaviour, DEADLINE_METHOD(Bar, SetValue))
};

} // namespace game
