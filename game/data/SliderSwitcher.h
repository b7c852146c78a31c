#pragma once
// SliderSwitcher: shows and hides objects by the value of the slider on the same
// object. Each switcher's object is shown while min <= value <= max (both ends
// included; ranges may overlap or leave gaps). The objects are re-evaluated when the
// component first runs and then at every change of the value (OnValueChanged) or
// when the finger leaves the slider (OnPointUp).

#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"

#include <vector>

namespace game {

class SliderSwitcher : public engine::Behaviour, public engine::ui::IPointerUpHandler {
public:
    enum class Mode { OnValueChanged = 0, OnPointUp = 1 };
    struct Switcher {
        engine::Ref<engine::GameObject> ganeObject;
        float min = 0;
        float max = 0;
    };

    /// the slider of the same object, taken when the component is created
    engine::Ref<engine::ui::Slider> slider;
    std::vector<Switcher> switcherList;
    /// read when the component is created (or, set later by a builder, when it first runs)
    Mode updateMode = Mode::OnPointUp;

    void UpdateSwitcher(float value);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;

    DEADLINE_METHODS(SliderSwitcher, engine::Behaviour, DEADLINE_METHOD(SliderSwitcher, UpdateSwitcher))

private:
    void Listen();
    int listener_ = 0;
};

} // namespace game
