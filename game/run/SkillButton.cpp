/*
 * Merges pointer, key and gamepad presses into one hold and raises an event when that hold begins
 * or ends.
 */
#include "game/run/SkillButton.h"

namespace game {

using namespace engine;

void SkillButton::Set(bool& source, bool down) {
    if (source == down) return;
    // Read before the flag changes: with Space already down, a pointer press leaves the hold true
    // and raises nothing.
    const bool was = isHeld();
    source = down;
    if (!was && isHeld()) onPress.Invoke();
    else if (was && !isHeld()) onRelease.Invoke();
}

void SkillButton::OnPointerDown(ui::PointerEventData&) { Set(pointer_, true); }
void SkillButton::OnPointerUp(ui::PointerEventData&) { Set(pointer_, false); }

void SkillButton::Update() {
    // in the order they came, so a tap within one frame presses and releases
    for (const InputEvent& e : Input::events()) {
        if (e.key == shortcutKey && (e.type == InputEventType::KeyDown || e.type == InputEventType::KeyUp))
            Set(key_, e.type == InputEventType::KeyDown);
        if (e.button == shortcutButton && (e.type == InputEventType::ButtonDown || e.type == InputEventType::ButtonUp))
            Set(button_, e.type == InputEventType::ButtonDown);
    }
}

void SkillButton::OnDisable() {
    const bool was = isHeld();
    // Cleared before the event, so a listener that asks isHeld gets false.
    pointer_ = key_ = button_ = false;
    if (was) onRelease.Invoke();
}

} // namespace game
