#pragma once
// SliderPreference: keeps the value of the slider on the same object in the stored
// preferences under `parameterName`. The stored value is put on the slider when the
// component is enabled (the slider's listeners, a mixer slider say, hear it); it is
// written, and the preferences saved to disk, when the finger leaves the slider or on
// an explicit Save(). Without a stored value the slider keeps its laid-out value.

#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"

#include <string>

namespace game {

class SliderPreference : public engine::Behaviour, public engine::ui::IPointerUpHandler {
public:
    /// the stored-preference key
    std::string parameterName;
    /// the slider of the same object, taken when the component is created
    engine::Ref<engine::ui::Slider> slider;

    void Save();

    void Awake() override;
    void OnEnable() override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;

    DEADLINE_METHODS(SliderPreference, engine::Behaviour, DEADLINE_METHOD(SliderPreference, Save))
};

} // namespace game
