/*
 * Holds a choice as an index into the options and mirrors it in a caption. Show builds the open
 * list from ordinary UI objects under the root canvas; a row's click calls back into Hide and
 * SetValue, and both value setters go through Set. list_ doubles as the open flag, so Hide must
 * clear it before Show can build another list.
 */
#include "engine/ui/Dropdown.h"

#include "engine/ui/Canvas.h"

#include <algorithm>

namespace engine::ui {

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify) {
    // Having no options needs its own case, since std::clamp requires an upper bound not below the
    // lower one. With three options, 7 becomes 2 and -1 becomes 0.
    int held = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    bool changed = held != value_;
    value_ = held;
    RefreshShownValue();
    // Listeners run last, so they find value() and the caption already updated.
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t, {}});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // options is public and can shrink without value_ following; an index past the end then shows
    // an empty caption.
    const DropdownOption* o = value_ < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value_)] : nullptr;
    if (Text* t = captionText.get()) t->text = o ? o->text : std::string();
    if (Image* i = captionImage.get()) {
        i->sprite = o ? o->image : Sprite{};
        i->SetEnabled(o && !o->image.empty());
    }
}

void Dropdown::Show() {
    if (isExpanded() || !IsInteractable()) return;
    Canvas* canvas = rectTransform()->rootCanvas();
    if (!canvas) return;
    RectTransform* top = canvas->rectTransform();

    // a clear sheet over the whole canvas closes the list when something else is touched
    RectTransform* blocker = CreateRect("Blocker", top);
    blocker->StretchToParent();
    blocker->gameObject()->AddComponent<Image>()->color = Color::clear();
    blocker->gameObject()->AddComponent<Button>()->onClick.AddListener([this] { Hide(); });
    blocker_ = blocker;

    // the list hangs below the dropdown, as wide as it
    RectTransform* list = CreateRect("Dropdown List", top);
    const auto corners = rectTransform()->GetWorldCorners();
    const float f = canvas->scaleFactor();
    list->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    list->SetPivot({0, 1});
    // Dividing by the scale factor gives canvas units: 300 across at a factor of 1.5 is 200. Five
    // rows of 40 make a height of 200.
    list->SetSizeDelta({(corners[3].x - corners[0].x) / f, itemHeight * static_cast<float>(options.size())});
    list->transform()->SetPosition(corners[0]);
    list->gameObject()->AddComponent<Image>();
    for (size_t i = 0; i < options.size(); ++i) {
        RectTransform* row = CreateRect("Item " + std::to_string(i) + ": " + options[i].text, list);
        row->SetAnchors({0, 1}, {1, 1});
        row->SetPivot({0.5f, 1});
        row->SetSizeDelta({0, itemHeight});
        row->SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
        row->gameObject()->AddComponent<Image>()->color =
            static_cast<int>(i) == value_ ? Color(0.85f, 0.85f, 0.85f, 1) : Color::white();
        const int index = static_cast<int>(i);
        row->gameObject()->AddComponent<Button>()->onClick.AddListener([this, index] {
            // Closed before the value changes, so listeners see isExpanded() as false.
            Hide();
            SetValue(index);
        });
        RectTransform* label = CreateRect("Label", row);
        label->StretchToParent();
        Text* t = label->gameObject()->AddComponent<Text>();
        t->text = options[i].text;
        t->fontSize = itemFontSize;
        t->color = Color::black();
        t->alignment = TextAnchor::MiddleLeft;
        t->raycastTarget = false;
    }
    list_ = list;
}

void Dropdown::Hide() {
    for (Ref<RectTransform>* r : {&list_, &blocker_}) {
        if (RectTransform* rt = r->get()) {
            rt->gameObject()->SetActive(false);
            Destroy(rt->gameObject());
        }
        // Cleared here so that isExpanded() is false at once.
        r->reset();
    }
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (isExpanded()) Hide();
    else Show();
}

// The list and its blocker hang under the root canvas, not under this object, so switching this
// object off would otherwise leave them open.
void Dropdown::OnDisable() { Hide(); }

} // namespace engine::ui
