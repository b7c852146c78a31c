#pragma once
// Selectable: the base of the widgets that take input (Button, Slider, Dropdown,
// InputField). It answers whether it may react now, and takes the keyboard and
// controller focus of the event system unless it is not `navigable`.

#include "engine/ui/EventSystem.h"
#include "engine/ui/Events.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

/// The tints a widget's graphic takes in each state.
struct ColorBlock {
    Color normal = Color::white();
    /// under the mouse pointer, not pressed
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour, public ISelectHandler, public IDeselectHandler {
public:
    bool interactable = true;
    /// tinted by the state; the graphic on the same object when null
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    /// false leaves the graphic's tint alone
    bool tintByState = true;
    /// false: arrow keys and the d-pad pass it by (controls used while playing)
    bool navigable = true;

    /// its own flag, every canvas group above it, and it being active and enabled
    bool IsInteractable() const;
    RectTransform* rectTransform();
    /// true while the event system holds it as the selected object
    bool isSelected() const;

    /// held down by a pointer that pressed it
    bool isPressed() const;
    /// the mouse pointer rests over it
    bool isHovered() const;

    void OnSelect() override {}
    void OnDeselect() override {}
    void LateUpdate() override;

protected:
    /// makes this the event system's selection
    void Select();

private:
    RectTransform* rt_ = nullptr;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    /// the press actions: callbacks and by-name bindings
    Event<> onClick;
    /// keys and controller buttons that press it while a pointer could reach it
    std::vector<Key> shortcutKeys;
    std::vector<GamepadButton> shortcutButtons;
    /// the way back of its panel: Escape and the controller's east button press it
    bool backButton = false;

    /// runs the press actions when the button is interactable; false when it is not
    bool Press();
    /// the key or controller button of `e` is one of its shortcuts
    bool AnswersTo(const InputEvent& e) const;

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override { Press(); }
};

} // namespace engine::ui
