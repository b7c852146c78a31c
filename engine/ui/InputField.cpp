/*
 * Edits one line of text held in text_ and mirrors it to the Text and the placeholder. Typing,
 * Backspace, Escape and the public setters go through Set, which validates, cuts, stores, redraws
 * and then notifies. Focus is a separate flag: while it is set, Update reads the keyboard, and
 * every way of losing it ends in DeactivateInputField.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Utf8.h"

namespace engine::ui {
namespace {

// Works byte by byte. All bytes of a multi-byte UTF-8 character are 0x80 or above, so dropping
// ASCII controls and DEL leaves those sequences whole.
std::string WithoutControls(std::string_view s) {
    std::string out;
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) continue;
        out += c;
    }
    return out;
}

} // namespace

bool InputField::SetText(const std::string& t) { return Set(t, true); }
bool InputField::SetTextWithoutNotify(const std::string& t) { return Set(t, false); }

bool InputField::Set(std::string t, bool notify) {
    if (!IsValidUtf8(t)) {
        Log::Warning("Input field {}: refused text that is not valid UTF-8", GetName());
        return false;
    }
    if (characterLimit > 0) t = std::string(Utf8Prefix(t, static_cast<size_t>(characterLimit)));
    const bool changed = t != text_;
    text_ = std::move(t);
    Show();
    // Comes last, so a listener that reads text() gets the new value.
    if (changed && notify) onValueChanged.Invoke(text_);
    return true;
}

void InputField::Show() {
    if (Text* t = textComponent.get()) t->text = text_;
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

bool InputField::AnyFocused() {
    EventSystem* es = EventSystem::Find();
    GameObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    auto* field = selected ? selected->GetComponent<InputField>() : nullptr;
    return field && field->isFocused();
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    textAtFocus_ = text_;
    Select();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the selection is, so an OnDeselect set off by that call returns at once and
    // onEndEdit is not raised twice.
    focused_ = false;
    if (isSelected()) EventSystem::Get().SetSelectedGameObject(nullptr);
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }
void InputField::OnEnable() { Show(); }
void InputField::OnDisable() { DeactivateInputField(); }

void InputField::Update() {
    if (!focused_) return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    // Typed text is added before the keys are looked at, so a Return in the same frame submits it
    // too.
    const std::string& typed = Input::inputString();
    if (!typed.empty()) {
        if (IsValidUtf8(typed)) Set(text_ + WithoutControls(typed), true);
        else Log::Warning("Input field {}: dropped typed text that is not valid UTF-8", GetName());
    }
    if (Input::GetKeyDown(Key::Backspace) && !text_.empty()) {
        std::string t = text_;
        Utf8PopBack(t);
        Set(t, true);
    }
    if (Input::GetKeyDown(Key::Return)) {
        onSubmit.Invoke(text_);
        DeactivateInputField();
    } else if (Input::GetKeyDown(Key::Escape)) {
        Set(textAtFocus_, true);
        DeactivateInputField();
    }
}

} // namespace engine::ui
