/*
 * Builds widgets through the factory's Create functions and drives them with simulated pointer and
 * typed input, so that a widget passes only when its parts are wired together. The first test puts
 * several kinds on the same spot in turn; the second fills a scroll list, drags it and inspects
 * the draw items.
 */
#include "engine/ui/Factory.h"

#include "tests/engine/ui/UiWorld.h"

namespace ui_test {
namespace {

class Factory : public UiWorld {};

TEST_F(Factory, BuiltWidgetsWorkUnderThePointer) {
    // all centred on a 2560 x 1440 screen with a 1280 x 720 layout: scale factor 2
    Input::SetScreenSize({2560, 1440});
    Canvas* menu = CreateCanvas("Menu");
    RectTransform* top = menu->rectTransform();
    EXPECT_FLOAT_EQ(menu->scaleFactor(), 2);

    Button* b = CreateButton("Ok", top, {200, 60}, "OK");
    int presses = 0;
    b->onClick.AddListener([&] { ++presses; });
    EXPECT_EQ(b->transform()->Find("Text")->gameObject()->GetComponent<Text>()->text, "OK");
    Click({1280, 720});
    EXPECT_EQ(presses, 1);
    // Hidden before the next widget is made, as both sit on the screen centre and would compete
    // for the same clicks.
    b->gameObject()->SetActive(false);

    Slider* s = CreateSlider("Volume", top, {400, 40});
    ExpectRect(s->fillRect->screenRect(), {880, 680, 0, 80});
    // The slider is 800 pixels wide, from 880 to 1680, so a press at 1480 gives (1480 - 880) / 800
    // = 0.75 and a fill of 600.
    Mouse({1280 + 200, 720}, true);
    Mouse({1280 + 200, 720}, false);
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    ExpectRect(s->fillRect->screenRect(), {880, 680, 600, 80});
    s->gameObject()->SetActive(false);

    Dropdown* d = CreateDropdown("Language", top, {300, 50});
    d->AddOptions(std::vector<std::string>{"de", "en"});
    EXPECT_EQ(d->captionText->text, "de");
    Click({1280, 720});
    ASSERT_TRUE(d->isExpanded());
    // the second row: 50 units below the first, which hangs below the box
    Click({1280, 720 - 50 - 100 - 50});
    // The box spans 670..770 and one row of 100 pixels hangs under it, so 520 is the middle of the
    // second row.
    EXPECT_EQ(d->value(), 1);
    d->gameObject()->SetActive(false);

    InputField* f = CreateInputField("Name", top, {300, 50}, "Your name");
    auto* placeholder = f->placeholder.get();
    EXPECT_TRUE(placeholder->enabled());
    Click({1280, 720});
    Input::BeginFrame();
    Input::AddText("Ana");
    Tick();
    EXPECT_EQ(f->textComponent->text, "Ana");
    EXPECT_FALSE(placeholder->enabled());
    f->gameObject()->SetActive(false);

    Joystick* j = CreateJoystick("Move", top, 200);
    Mouse({1280 + 100, 720}, true);
    // 200 units make a radius of 200 pixels, and the press is 100 from the centre.
    EXPECT_NEAR(j->Horizontal(), 0.5f, 1e-5f);
    Mouse({1280 + 100, 720}, false);
}

TEST_F(Factory, AScrollListGrowsWithItsRows) {
    ScrollRect* list = CreateScrollList("Leaderboard", root(), {400, 300}, 4);
    for (int i = 0; i < 10; ++i) CreateImage("Row" + std::to_string(i), list->content.get(), {0, 46});
    Tick();
    EXPECT_FLOAT_EQ(list->content->rect().height, 10 * 46 + 9 * 4);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1);
    // The drag covers 200 pixels, 4 more than the 196 units that overflow.
    DragMouse({640, 300}, {640, 500}, 4);
    // held at the end of the list: 496 units of rows in a 300 unit view
    EXPECT_FLOAT_EQ(list->content->anchoredPosition().y, 196);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0);

    // rows outside the view are clipped when drawn
    std::vector<UIDrawItem> items;
    Canvas::CollectAllDrawLists(items);
    for (const UIDrawItem& item : items)
        if (item.source->gameObject()->name.starts_with("Row")) {
            ASSERT_TRUE(item.clipped);
            ExpectRect(item.clipRect, {440, 210, 400, 300});
        }
}

} // namespace
} // namespace ui_test
