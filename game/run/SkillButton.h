#pragma once
// SkillButton: the HUD's skill button as a held control. A finger or the mouse on it,
// Space, or a game controller's south button press it; letting go releases it. The
// press and the release are by-name bindings (the run controller's "ActiveSkill" and
// "DeactiveSkill"), so a held turbo boosts until the release. Several sources held at
// once count as one hold, released when the last lets go.

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Events.h"

namespace game {

class SkillButton : public engine::Behaviour, public engine::ui::IPointerDownHandler, public engine::ui::IPointerUpHandler {
public:
    engine::ui::Event<> onPress;
    engine::ui::Event<> onRelease;
    engine::Key shortcutKey = engine::Key::Space;
    engine::GamepadButton shortcutButton = engine::GamepadButton::South;

    bool isHeld() const { return pointer_ || key_ || button_; }

    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
    void Update() override;
    /// a hold cut by the button going away (a run's end hides the HUD) is released
    void OnDisable() override;

private:
    void Set(bool& source, bool down);
    bool pointer_ = false, key_ = false, button_ = false;
};

} // namespace game
