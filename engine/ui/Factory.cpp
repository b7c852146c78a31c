/*
 * Assembles widgets in a fixed order: the root rectangle first, then its picture and behaviour,
 * then the child rectangles, which are handed to the behaviour through its fields. Labels, fills,
 * handles and knobs have their raycast switched off, so the pointer hits the widget's background
 * instead. The slider and the input field apply their current value last, once their parts are
 * connected.
 */
#include "engine/ui/Factory.h"

namespace engine::ui {
namespace {

RectTransform* Sized(std::string name, RectTransform* parent, Vector2 size) {
    RectTransform* rt = CreateRect(std::move(name), parent);
    rt->SetSizeDelta(size);
    return rt;
}

RectTransform* Filling(std::string name, RectTransform* parent) {
    RectTransform* rt = CreateRect(std::move(name), parent);
    rt->StretchToParent();
    return rt;
}

// The text is stretched over its parent, so it follows later size changes of the widget.
Text* Label(std::string name, RectTransform* parent, std::string text, int fontSize, Color color) {
    Text* t = Filling(std::move(name), parent)->gameObject()->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

} // namespace

Canvas* CreateCanvas(std::string name, Vector2 referenceResolution, float matchWidthOrHeight) {
    GameObject* g = GameObject::Create(std::move(name));
    g->AddComponent<RectTransform>();
    Canvas* c = g->AddComponent<Canvas>();
    c->referenceResolution = referenceResolution;
    c->matchWidthOrHeight = matchWidthOrHeight;
    // Both scaling fields are set before this first layout, so it works with them and not with the
    // defaults.
    c->UpdateLayout();
    return c;
}

Image* CreateImage(std::string name, RectTransform* parent, Vector2 size, Color color) {
    Image* img = Sized(std::move(name), parent, size)->gameObject()->AddComponent<Image>();
    img->color = color;
    return img;
}

Text* CreateText(std::string name, RectTransform* parent, Vector2 size, std::string text, int fontSize) {
    Text* t = Sized(std::move(name), parent, size)->gameObject()->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

Button* CreateButton(std::string name, RectTransform* parent, Vector2 size, std::string label) {
    Image* img = CreateImage(std::move(name), parent, size);
    Button* b = img->gameObject()->AddComponent<Button>();
    Label("Text", img->rectTransform(), std::move(label), 24, Color::black());
    return b;
}

Slider* CreateSlider(std::string name, RectTransform* parent, Vector2 size) {
    RectTransform* root = Sized(std::move(name), parent, size);
    Image* back = Filling("Background", root)->gameObject()->AddComponent<Image>();
    back->color = Color::gray();
    // the slider catches the pointer through its background
    Slider* s = root->gameObject()->AddComponent<Slider>();
    // The areas come after the background among the children, and the handle's area after the
    // fill's, which keeps the handle in front.
    RectTransform* fillArea = Filling("Fill Area", root);
    RectTransform* fill = Filling("Fill", fillArea);
    fill->gameObject()->AddComponent<Image>()->raycastTarget = false;
    RectTransform* slideArea = Filling("Handle Slide Area", root);
    RectTransform* handle = CreateRect("Handle", slideArea);
    // Size deltas add to the span of the anchors: a 200 by 20 slider gives its handle {20, 0}, as
    // wide as the bar is tall, with the height left to the vertical anchors.
    handle->SetSizeDelta({size.y, 0});
    handle->gameObject()->AddComponent<Image>()->raycastTarget = false;
    s->fillRect = fill;
    s->handleRect = handle;
    s->targetGraphic = handle->gameObject()->GetComponent<Image>();
    // Applies the unchanged value again now that the fill and handle are assigned, without telling
    // listeners.
    s->SetValueWithoutNotify(s->value());
    return s;
}

Dropdown* CreateDropdown(std::string name, RectTransform* parent, Vector2 size) {
    Image* img = CreateImage(std::move(name), parent, size);
    Dropdown* d = img->gameObject()->AddComponent<Dropdown>();
    d->captionText = Label("Label", img->rectTransform(), "", 24, Color::black());
    // List entries get the height of the closed box: a 160 by 30 dropdown has entries 30 high.
    d->itemHeight = size.y;
    return d;
}

InputField* CreateInputField(std::string name, RectTransform* parent, Vector2 size, std::string placeholder) {
    Image* img = CreateImage(std::move(name), parent, size);
    InputField* f = img->gameObject()->AddComponent<InputField>();
    f->placeholder = Label("Placeholder", img->rectTransform(), std::move(placeholder), 24, Color::gray());
    f->textComponent = Label("Text", img->rectTransform(), "", 24, Color::black());
    // Runs after both texts are assigned, so the field's current text can reach them without a
    // change notification.
    f->SetTextWithoutNotify(f->text());
    return f;
}

ScrollRect* CreateScrollList(std::string name, RectTransform* parent, Vector2 size, float spacing) {
    // Faint, yet it still catches the pointer over the whole rectangle, so drags that start in
    // gaps between entries reach the scroll view too.
    Image* img = CreateImage(std::move(name), parent, size, Color(1, 1, 1, 0.1f));
    ScrollRect* s = img->gameObject()->AddComponent<ScrollRect>();
    RectTransform* viewport = Filling("Viewport", img->rectTransform());
    viewport->gameObject()->AddComponent<RectMask>();
    RectTransform* content = CreateRect("Content", viewport);
    // Anchored along the viewport's top edge with the pivot there as well: the width follows the
    // viewport, and added height extends downward while the first entry stays at the top.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    auto* layout = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    layout->spacing = spacing;
    // The content starts with no height of its own; the layout group supplies it from the entries.
    layout->fitHeightToContent = true;
    s->viewport = viewport;
    s->content = content;
    return s;
}

Joystick* CreateJoystick(std::string name, RectTransform* parent, float diameter) {
    Image* img = CreateImage(std::move(name), parent, {diameter, diameter}, Color(1, 1, 1, 0.3f));
    Joystick* j = img->gameObject()->AddComponent<Joystick>();
    // The knob is 0.4 of the ring, so a diameter of 200 gives a knob of 80.
    Image* knob = CreateImage("Knob", img->rectTransform(), {diameter * 0.4f, diameter * 0.4f}, Color(1, 1, 1, 0.8f));
    knob->raycastTarget = false;
    j->handle = knob->rectTransform();
    return j;
}

} // namespace engine::ui
