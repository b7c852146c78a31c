#pragma once
// Dropdown: a choice among options. A click opens a list of the options on top of
// the canvas; a click on an option picks it, a click anywhere else closes the list.

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace engine::ui {

struct DropdownOption {
    std::string text;
    Sprite image;
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<DropdownOption> options;
    /// shows the chosen option's text, optional
    Ref<Text> captionText;
    /// shows the chosen option's image, optional
    Ref<Image> captionImage;
    /// canvas units per row of the open list
    float itemHeight = 40;
    int itemFontSize = 20;

    /// index of the chosen option (0 when there are none)
    int value() const { return value_; }
    /// held within the options; listeners hear when it changes
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<DropdownOption>& more);
    void ClearOptions();
    /// writes the chosen option into the caption
    void RefreshShownValue();

    Event<int> onValueChanged;

    void Show();
    void Hide();
    bool isExpanded() const { return static_cast<bool>(list_); }
    /// the open list (null when closed); its children are the option rows in order
    RectTransform* list() const { return list_.get(); }

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;

private:
    void Set(int v, bool notify);
    Ref<RectTransform> list_;
    Ref<RectTransform> blocker_;
    int value_ = 0;
};

} // namespace engine::ui
