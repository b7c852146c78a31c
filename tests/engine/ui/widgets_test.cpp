/*
 * Drives sliders, dropdowns, buttons, text fields and scroll views through simulated pointer, key
 * and text input, then checks their values, callbacks, screen rectangles and drawn colours. Each
 * fixture builds its widgets under the root that UiWorld supplies, and the tests alternate input
 * with checks of the resulting state. Expected positions are worked out from the rectangles given
 * at creation, with y growing upwards. A table of UTF-8 samples covers the text helpers, and the
 * last test destroys the canvas while its widgets are in use.
 */
#include "engine/ui/Joystick.h"
#include "tests/engine/ui/UiWorld.h"

#include <limits>

namespace ui_test {
namespace {

/// Hears pointer up beside a slider, as a component that stores the slider's value would.
class UpListener : public Behaviour, public IPointerUpHandler {
public:
    int ups = 0;
    void OnPointerUp(PointerEventData&) override { ++ups; }
};

class Widgets : public UiWorld {
protected:
    /// a 200 x 20 slider at (100, 100) with a fill and a handle
    Slider* MakeSlider() {
        Image* back = Widget("Slider", root(), {100, 100, 200, 20});
        Slider* s = back->gameObject()->AddComponent<Slider>();
        RectTransform* fill = CreateRect("Fill", back->rectTransform());
        fill->StretchToParent();
        // The fill takes no raycasts, so a press on the filled part still lands on the background
        // image that carries the slider.
        fill->gameObject()->AddComponent<Image>()->raycastTarget = false;
        // The slide area is as wide as the slider, so the handle's centre travels the full 200
        // units and the handle, 20 wide, overhangs by 10 at either end.
        RectTransform* area = CreateRect("Handle Slide Area", back->rectTransform());
        area->StretchToParent();
        RectTransform* handle = CreateRect("Handle", area);
        handle->SetSizeDelta({20, 0});
        s->fillRect = fill;
        s->handleRect = handle;
        return s;
    }
};

TEST_F(Widgets, SliderHoldsItsValueAndTellsEveryChange) {
    Slider* s = MakeSlider();
    std::vector<float> heard;
    s->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    s->SetValue(0.5f);
    s->SetValue(0.5f);
    s->SetValue(2);
    s->SetValue(-1);
    s->SetValue(std::numeric_limits<float>::quiet_NaN());
    s->SetValueWithoutNotify(0.3f);
    // Five calls to SetValue give three notifications: the repeated 0.5 is no change, 2 and -1 are
    // clamped to 1 and 0 before being reported, and NaN is dropped. The silent setter adds
    // nothing.
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1, 0}));
    EXPECT_FLOAT_EQ(s->value(), 0.3f);

    // a new range pulls the value in, and says so
    s->SetRange(0.5f, 1);
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
    EXPECT_FLOAT_EQ(heard.back(), 0.5f);
    s->SetRange(0, 10);
    s->wholeNumbers = true;
    s->SetValue(3.4f);
    // With whole numbers on, 3.4 is rounded to 3, and the normalized value follows the rounded
    // one: 3 / 10 = 0.3.
    EXPECT_FLOAT_EQ(s->value(), 3);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.3f);

    // the fill and the handle show the value
    ExpectRect(s->fillRect->screenRect(), {100, 100, 60, 20});
    // 0.3 of 200 units is 60, so the fill is 60 wide and the handle's centre sits at 100 + 60. No
    // frame runs in between: the rectangles are current as soon as they are read.
    EXPECT_NEAR(s->handleRect->screenRect().center().x, 160, 1e-3f);
}

TEST_F(Widgets, SliderFollowsThePointerAndTellsWhenItIsLetGo) {
    Slider* s = MakeSlider();
    auto* beside = s->gameObject()->AddComponent<UpListener>();
    int ups = 0;
    s->onPointerUp.AddListener([&] { ++ups; });
    std::vector<float> heard;
    s->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    // The value is the pointer's distance along the slider: (150 - 100) / 200 = 0.25, and then 153
    // / 200 = 0.765.
    Mouse({150, 110}, true);
    EXPECT_NEAR(s->value(), 0.25f, 1e-5f);
    Mouse({253, 110}, true);
    EXPECT_NEAR(s->value(), 0.765f, 1e-5f);
    EXPECT_EQ(ups, 0);
    // This point is beyond the slider in both directions, but the press began on it, so the drag
    // goes on and the value is clamped to 1.
    Mouse({400, 300}, true);
    EXPECT_FLOAT_EQ(s->value(), 1);
    Mouse({400, 300}, false);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(beside->ups, 1);
    // One notification for each of the three positions; letting go at the last one changes nothing
    // and so reports nothing.
    EXPECT_EQ(heard.size(), 3u);

    // not interactable: the pointer does not move it
    s->interactable = false;
    Mouse({120, 110}, true);
    Mouse({120, 110}, false);
    EXPECT_FLOAT_EQ(s->value(), 1);
    EXPECT_EQ(ups, 1);

    s->interactable = true;
    s->direction = SliderDirection::RightToLeft;
    Mouse({150, 110}, true);
    // From the right edge the same point is 1 - 0.25 = 0.75.
    EXPECT_NEAR(s->value(), 0.75f, 1e-5f);
    Mouse({150, 110}, false);
}

TEST_F(Widgets, DropdownPicksFromItsList) {
    Image* box = Widget("Language", root(), {500, 500, 200, 40});
    Dropdown* d = box->gameObject()->AddComponent<Dropdown>();
    Text* caption = Widget<Text>("Label", box->rectTransform(), {0, 0, 200, 40});
    d->captionText = caption;
    d->AddOptions(std::vector<std::string>{"English", "Deutsch", "Français"});
    std::vector<int> heard;
    d->onValueChanged.AddListener([&](int v) { heard.push_back(v); });
    EXPECT_EQ(caption->text, "English");

    d->SetValue(7);
    EXPECT_EQ(d->value(), 2);
    d->SetValue(-1);
    // An index out of range is clamped to the last or first option, and the listener hears the
    // clamped index rather than the 7 or -1 passed in.
    EXPECT_EQ(heard, (std::vector<int>{2, 0}));

    Click({600, 520});
    ASSERT_TRUE(d->isExpanded());
    ASSERT_EQ(d->list()->transform()->childCount(), 3);
    // the rows hang below the box, 40 units each
    const engine::ui::Rect second = d->list()->transform()->GetChild(1)->gameObject()->GetComponent<RectTransform>()->screenRect();
    // The box's lower edge is at y 500, so the first row covers 460 to 500 and the second 420 to
    // 460.
    ExpectRect(second, {500, 420, 200, 40});
    Click(second.center());
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(caption->text, "Deutsch");

    // a click elsewhere closes the list without a choice, and reaches nothing else
    int otherClicks = 0;
    Image* other = Widget("Other", root(), {0, 0, 100, 100});
    other->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++otherClicks; });
    Click({600, 520});
    ASSERT_TRUE(d->isExpanded());
    // The point lies inside Other, whose button would count a click if the open list let it
    // through.
    Click({50, 50});
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(heard.size(), 3u);
    // The list's object is only gone once a frame has passed, so the lookup by name has to wait
    // for this tick.
    Tick();
    EXPECT_EQ(GameObject::Find("Dropdown List"), nullptr);

    d->ClearOptions();
    EXPECT_EQ(caption->text, "");
}

TEST_F(Widgets, WidgetsLookHoveredPressedAndDisabled) {
    Image* img = Widget("Button", root(), {0, 0, 100, 100});
    // The state's tint multiplies the image's own colour. With green and blue at 0 they stay 0
    // under any tint, so only red and alpha show which state was applied.
    img->color = Color(1, 0, 0, 1);
    Button* b = img->gameObject()->AddComponent<Button>();
    auto drawn = [] {
        std::vector<UIDrawItem> items;
        Canvas::CollectAllDrawLists(items);
        // The button's image is the only graphic on the canvas, so it is item 0; at() throws if
        // nothing was drawn.
        return items.at(0).color;
    };
    Mouse({500, 500}, false);
    EXPECT_EQ(drawn(), Color(1, 0, 0, 1));
    Mouse({50, 50}, false);
    EXPECT_EQ(drawn(), Color(b->colors.highlighted.r, 0, 0, 1)) << "under the mouse";
    Mouse({50, 50}, true);
    EXPECT_EQ(drawn(), Color(b->colors.pressed.r, 0, 0, 1));
    Mouse({50, 50}, false);
    // After the release the mouse is still over the button, so it goes back to highlighted, not to
    // its normal colour.
    EXPECT_EQ(drawn(), Color(b->colors.highlighted.r, 0, 0, 1));
    Mouse({500, 500}, false);
    EXPECT_EQ(drawn(), Color(1, 0, 0, 1));
    // The button's own interactable flag is untouched: switching off a CanvasGroup on its object
    // is enough to disable it.
    img->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    Tick();
    EXPECT_EQ(drawn(), Color(b->colors.disabled.r, 0, 0, b->colors.disabled.a));
}

TEST(Utf8, OnlyWellFormedTextIsValid) {
    // Having the right number of bytes is not enough to be valid: UTF-8 also bars overlong forms,
    // surrogates and values above U+10FFFF.
    const std::pair<std::string, bool> cases[] = {
        {"", true}, {"Zombie", true}, {"Grüße", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x9A\x97", true},
        {"\x80", false}, {"\xC3", false}, {"\xC3\x28", false}, {"\xC0\xAF", false}, {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xF8\x88\x80\x80\x80", false}, {"ok\xFF", false},
    };
    for (const auto& [text, valid] : cases) {
        // PrintToString escapes bytes that are not printable, so a failing row can still be read
        // in the log.
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(IsValidUtf8(text), valid);
    }
    // Length and prefix count characters, not bytes: this word has 5 characters in 7 bytes.
    // Removing the last character likewise has to take both bytes of the ü, or an invalid half
    // would be left behind.
    EXPECT_EQ(Utf8Length("Grüße"), 5u);
    EXPECT_EQ(Utf8Prefix("Grüße", 3), "Grü");
    std::string s = "Grü";
    Utf8PopBack(s);
    EXPECT_EQ(s, "Gr");
}

class InputFieldTest : public UiWorld {
protected:
    InputField* field = nullptr;
    Text* shown = nullptr;
    std::vector<std::string> ended, submitted;

    void SetUp() override {
        Image* back = Widget("Name", root(), {100, 100, 300, 40});
        field = back->gameObject()->AddComponent<InputField>();
        shown = Widget<Text>("Text", back->rectTransform(), {0, 0, 300, 40});
        // The label covers the whole field; without raycasts it leaves clicks to the background
        // that holds the InputField.
        shown->raycastTarget = false;
        field->textComponent = shown;
        field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
        field->onSubmit.AddListener([this](const std::string& t) { submitted.push_back(t); });
    }
    // Delivers the whole string as the typed text of a single frame.
    void Type(const std::string& utf8) {
        Input::BeginFrame();
        Input::AddText(utf8);
        Tick();
    }
    void Press(Key k) { PressKey(k); }
};

TEST_F(InputFieldTest, TakesTypedTextWhileFocused) {
    Type("ignored");
    EXPECT_EQ(field->text(), "");

    EXPECT_FALSE(InputField::AnyFocused());
    Click({150, 120});
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(InputField::AnyFocused());
    Type("Jö");
    Type("rg\n\t");
    Type("\xC3\x28");
    // Line breaks and tabs are filtered out of typed text, and a malformed chunk is refused as a
    // whole: not even its valid second byte, an opening bracket, gets in.
    EXPECT_EQ(field->text(), "Jörg");
    Press(Key::Backspace);
    Press(Key::Backspace);
    // The third press removes the two-byte ö in one go, leaving "J".
    Press(Key::Backspace);
    EXPECT_EQ(field->text(), "J");
    EXPECT_EQ(shown->text, "J");
    Press(Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(InputField::AnyFocused());
    // Return reports both a submit and an end of the edit, each exactly once.
    EXPECT_EQ(submitted, std::vector<std::string>{"J"});
    EXPECT_EQ(ended, std::vector<std::string>{"J"});
}

TEST_F(InputFieldTest, EditsEndOnEscapeOrWhenFocusMovesAway) {
    field->characterLimit = 4;
    Click({150, 120});
    Type("abcdef");
    // Typing past the limit keeps what fits rather than refusing the whole chunk.
    EXPECT_EQ(field->text(), "abcd");
    Click({900, 600});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"abcd"});

    Click({150, 120});
    Type("zz");
    Press(Key::Escape);
    EXPECT_EQ(field->text(), "abcd");
    EXPECT_EQ(ended.back(), "abcd");
    // Neither clicking away nor Escape counts as a submit; of the endings tested here, only Return
    // does.
    EXPECT_TRUE(submitted.empty());

    Log::Capture log;
    // Text set from code is checked as well: invalid UTF-8 returns false, keeps the old text and
    // logs one message. Valid text reaches the label at once, without a frame.
    EXPECT_FALSE(field->SetText("bad\xFF"));
    EXPECT_EQ(field->text(), "abcd");
    EXPECT_EQ(log.Count("UTF-8"), 1);
    EXPECT_TRUE(field->SetText("ok"));
    EXPECT_EQ(shown->text, "ok");
}

class Scrolling : public UiWorld {
protected:
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;

    /// a 300 x 200 view at (100, 100) over a list of `rows` rows of 50 units, 10 apart
    void MakeList(int rows) {
        Image* view = Widget("View", root(), {100, 100, 300, 200});
        view->gameObject()->AddComponent<RectMask>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        content = CreateRect("Content", view->rectTransform());
        content->SetAnchors({0, 1}, {1, 1});
        // With the anchors on the view's top edge and the pivot at the content's top,
        // anchoredPosition.y is the distance scrolled: 0 shows the start of the list.
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        auto* layout = content->gameObject()->AddComponent<VerticalLayoutGroup>();
        layout->spacing = 10;
        layout->paddingTop = 5;
        layout->paddingBottom = 5;
        layout->fitHeightToContent = true;
        for (int i = 0; i < rows; ++i) {
            RectTransform* row = CreateRect("Row" + std::to_string(i), content);
            // Only the height of 50 lasts; the layout group stretches the row to the content's
            // width, so the 40 never shows.
            row->SetSizeDelta({40, 50});
            row->gameObject()->AddComponent<Image>();
        }
        scroll->content = content;
        Tick();
    }
    // The index counts inactive rows too, so a row keeps its index when an earlier one is switched
    // off.
    engine::ui::Rect RowRect(int i) {
        return content->transform()->GetChild(i)->gameObject()->GetComponent<RectTransform>()->screenRect();
    }
};

TEST_F(Scrolling, ALayoutStacksTheRowsFromTheTop) {
    MakeList(5);
    // 5 + 5 x 50 + 4 x 10 + 5
    EXPECT_FLOAT_EQ(content->rect().height, 300);
    // The view's top is at y 300. Less 5 of padding and the row's 50, the first row's lower edge
    // is at 245; a further 10 + 50 down puts the second at 185.
    ExpectRect(RowRect(0), {100, 245, 300, 50});
    ExpectRect(RowRect(1), {100, 185, 300, 50});
    content->transform()->GetChild(0)->gameObject()->SetActive(false);
    Tick();
    ExpectRect(RowRect(1), {100, 245, 300, 50});
    // Four rows remain: 5 + 4 x 50 + 3 x 10 + 5.
    EXPECT_FLOAT_EQ(content->rect().height, 240);
}

TEST_F(Scrolling, DraggingMovesTheContentWithinItsBounds) {
    MakeList(5);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    DragMouse({200, 150}, {200, 210}, 3);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 60);
    // The content is 300 high and the view 200, so it can scroll by 100. The normalized position
    // runs from 1 at the top to 0 at the end: 1 - 60 / 100 = 0.4.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.4f, 1e-5f);

    // not past the end of the list, nor above its top
    DragMouse({200, 150}, {200, 450}, 3);
    // A drag of 300 stops at the limit of 100, and the later drag of 150 the other way stops at 0.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 100);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    DragMouse({200, 250}, {200, 100}, 3);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);

    // the wheel, and back to the top from code
    Input::BeginFrame();
    Input::SetMousePosition({200, 200});
    Input::AddScroll({0, -2});
    Tick();
    // A wheel turn of -2 scrolls down by 60 units, 30 for each step.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 60);
    content->SetAnchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 50);

    // a list shorter than its view stays at the top
    for (int i = 4; i >= 1; --i) Destroy(content->transform()->GetChild(i)->gameObject());
    // The rows disappear at the end of a frame, so a second tick lets the layout settle without
    // them. One row makes the content 60 high, less than the view's 200, and the earlier offset of
    // 50 must fall back to 0.
    Tick(2);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    DragMouse({200, 150}, {200, 250}, 2);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
}

} // namespace
} // namespace ui_test

namespace ui_test {
namespace {

// Widgets caught in the middle of use when their scene goes away.
TEST_F(Widgets, TearDownInTheMiddleOfUse) {
    Image* box = Widget("Box", root(), {500, 500, 200, 40});
    Dropdown* d = box->gameObject()->AddComponent<Dropdown>();
    d->AddOptions(std::vector<std::string>{"a", "b"});
    Click({600, 520});
    ASSERT_TRUE(d->isExpanded());

    Image* pad = Widget("Stick", root(), {0, 0, 200, 200});
    auto* stick = pad->gameObject()->AddComponent<Joystick>();
    RectTransform* knob = CreateRect("Knob", pad->rectTransform());
    stick->handle = knob;

    Image* back = Widget("Field", root(), {800, 100, 200, 40});
    auto* field = back->gameObject()->AddComponent<InputField>();
    Mouse({150, 100}, true);
    // Focus is given from code, so the finger can stay down on the stick: the field is being
    // edited while the stick is held.
    field->ActivateInputField();
    ASSERT_TRUE(stick->isHeld());
    ASSERT_TRUE(field->isFocused());

    // destroying the whole canvas mid-press, then a frame with the finger still down
    Destroy(canvas->gameObject());
    // From here on the test leaves its widget pointers alone, as their objects have been
    // destroyed.
    Tick();
    // The press began on the stick that no longer exists; moving and then releasing the finger
    // must cope with its target being gone.
    Mouse({160, 100}, true);
    Mouse({160, 100}, false);
    EXPECT_TRUE(Canvas::RootCanvases().empty());
}

} // namespace
} // namespace ui_test
