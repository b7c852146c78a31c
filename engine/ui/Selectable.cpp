/*
 * Answers whether a widget may react, tints its graphic to match, and runs button presses. The
 * pressed, hovered and selected states are asked of the event system each time and not stored
 * here, so without an event system they are false.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace engine::ui {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

RectTransform* Selectable::rectTransform() {
    if (!rt_) rt_ = GetComponent<RectTransform>();
    if (!rt_) rt_ = gameObject()->AddComponent<RectTransform>();
    return rt_;
}

bool Selectable::isSelected() const {
    EventSystem* es = EventSystem::Find();
    return es && es->currentSelectedGameObject() == gameObject();
}

bool Selectable::isPressed() const {
    EventSystem* es = EventSystem::Find();
    return es && es->IsPressed(gameObject());
}

bool Selectable::isHovered() const {
    EventSystem* es = EventSystem::Find();
    return es && es->IsHovered(gameObject());
}

void Selectable::LateUpdate() {
    if (!tintByState) return;
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    // The order is the priority: a disabled widget shows as disabled even while held, and a press
    // hides the hover.
    if (Graphic* g = targetGraphic.get())
        g->stateTint = !IsInteractable() ? colors.disabled
                       : isPressed()     ? colors.pressed
                       : isHovered()     ? colors.highlighted
                                         : colors.normal;
}

void Selectable::Select() { EventSystem::Get().SetSelectedGameObject(gameObject()); }

// Clicks and submits both end here, so the state is checked at the moment of the press.
bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

// Only matches the event and neither presses nor checks the state. A back button answers to Escape
// and East without listing them as shortcuts.
bool Button::AnswersTo(const InputEvent& e) const {
    if (e.type == InputEventType::KeyDown)
        return (backButton && e.key == Key::Escape) || std::find(shortcutKeys.begin(), shortcutKeys.end(), e.key) != shortcutKeys.end();
    if (e.type == InputEventType::ButtonDown)
        return (backButton && e.button == GamepadButton::East) ||
               std::find(shortcutButtons.begin(), shortcutButtons.end(), e.button) != shortcutButtons.end();
    return false;
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

} // namespace engine::ui
