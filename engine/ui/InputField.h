#pragma once
// InputField: one line of typed text. A click focuses it; while focused it takes
// the text typed that frame (Input::inputString), Backspace, Return (submit) and
// Escape (back to the text it had when focused). Losing focus ends the edit.
// Only valid UTF-8 gets in, without control characters.

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine::ui {

class InputField : public Selectable, public IPointerClickHandler {
public:
    /// shows the text, optional
    Ref<Text> textComponent;
    /// shown while the text is empty, optional
    Ref<Graphic> placeholder;
    /// code points; 0 = no limit
    int characterLimit = 0;

    const std::string& text() const { return text_; }
    /// false (and the text kept) when `t` is not valid UTF-8; cut to characterLimit;
    /// onValueChanged hears a change
    bool SetText(const std::string& t);
    bool SetTextWithoutNotify(const std::string& t);

    bool isFocused() const { return focused_; }
    /// some input field takes typed text now (the platform layer opens the text input then)
    static bool AnyFocused();
    void ActivateInputField();
    /// ends the edit: onEndEdit hears the text
    void DeactivateInputField();

    Event<const std::string&> onValueChanged;
    /// the edit ended (Return, Escape, focus lost)
    Event<const std::string&> onEndEdit;
    /// Return was pressed
    Event<const std::string&> onSubmit;

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool Set(std::string t, bool notify);
    void Show();

    std::string text_;
    std::string textAtFocus_;
    bool focused_ = false;
};

} // namespace engine::ui
