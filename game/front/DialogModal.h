#pragma once
// A message dialog that pops open and fades away: hidden, open, or closing (fading out,
// hidden at the end of the fade). Open, Close and CloseGroup are press actions of the
// layout's buttons; the world menu also opens its dialogs by name.

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace game {

class DialogModal : public engine::Behaviour {
public:
    /// the dialog's own rectangle; filled to its anchors at first run
    engine::Ref<engine::ui::RectTransform> rect;
    /// the box that pops
    engine::Ref<engine::Transform> box;
    /// fades the whole dialog
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;

    void Open();
    void Close();
    /// Close on every direct child that is a dialog (not on this one, nor deeper ones)
    void CloseGroup();
    /// shown and not fading out
    bool isOpen() const;

    void Start() override;

    DEADLINE_METHODS(DialogModal, engine::Behaviour, DEADLINE_METHOD(DialogModal, Open),
                     DEADLINE_METHOD(DialogModal, Close), DEADLINE_METHOD(DialogModal, CloseGroup))

private:
    bool closing_ = false;
    bool openedEarly_ = false;
};

} // namespace game
