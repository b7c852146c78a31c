#pragma once
// HudLayoutEditor: the edit mode in which the player arranges the on-screen controls.
// Each control has a handle on the editor's layer that carries a TransformPreference
// whose updateTarget is the control itself; the handles load the stored places when the
// scene starts (moving the controls there) and are dragged while the editor is open.
// The layer stays active but invisible and lets the pointer through while closed, so
// that the stored places reach the controls without the editor ever being opened.

#include "game/data/TransformPreference.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"

#include <vector>

namespace game {

class HudLayoutEditor : public engine::Behaviour {
public:
    /// one per arrangeable control
    std::vector<engine::Ref<TransformPreference>> handles;
    /// the editor's layer
    engine::Ref<engine::ui::CanvasGroup> group;
    /// hidden while the editor is open and shown again when it closes (a pause panel); optional
    engine::Ref<engine::GameObject> returnTo;

    bool isOpen() const { return open_; }

    void Open();
    /// the controls take the handles' places
    void Close();
    /// mirrors every control across the screen's vertical centre line and keeps it
    void LeftHanded();
    /// every control back where the layout put it, nothing stored
    void ResetLayout();

    void Awake() override;

    DEADLINE_METHODS(HudLayoutEditor, engine::Behaviour, DEADLINE_METHOD(HudLayoutEditor, Open),
                     DEADLINE_METHOD(HudLayoutEditor, Close), DEADLINE_METHOD(HudLayoutEditor, LeftHanded),
                     DEADLINE_METHOD(HudLayoutEditor, ResetLayout))

private:
    void Show(bool on);
    bool open_ = false;
};

} // namespace game
