/*
 * Checks the flat list of draw items that the canvases produce from their widget trees: order,
 * color, fill, text runs, scale and clipping. Each test builds widgets under the fixture's root
 * canvas, collects the items and compares their fields with values worked out by hand. Text
 * parsing is also tested directly, without a canvas. Positions are given in canvas units and come
 * out in screen pixels, which are equal until a test changes the screen size.
 */
#include "tests/engine/ui/UiWorld.h"

#include <cmath>
#include <limits>

namespace ui_test {
namespace {

class DrawList : public UiWorld {
protected:
    // Gathers from all canvases into a fresh list on each call, so a test can change a widget and
    // collect again to see the effect.
    std::vector<UIDrawItem> Collect() {
        std::vector<UIDrawItem> items;
        Canvas::CollectAllDrawLists(items);
        return items;
    }
    // Reads the names through each item's source widget, so the widgets must still exist when this
    // is called.
    static std::vector<std::string> Names(const std::vector<UIDrawItem>& items) {
        std::vector<std::string> out;
        for (auto& i : items) out.push_back(i.source->gameObject()->name);
        return out;
    }
};

TEST_F(DrawList, ItemsComeBackToFrontAcrossCanvasesAndTheTree) {
    Widget("Back", root(), {0, 0, 100, 100});
    Image* panel = Widget("Panel", root(), {0, 0, 200, 200});
    Widget("PanelChild", panel->rectTransform(), {0, 0, 10, 10});
    Widget("Front", root(), {0, 0, 50, 50});
    Widget("Hidden", root(), {0, 0, 50, 50})->gameObject()->SetActive(false);
    Widget("Disabled", root(), {0, 0, 50, 50})->SetEnabled(false);

    GameObject* overlayRoot = GameObject::Create("Overlay");
    Canvas* overlay = overlayRoot->AddComponent<Canvas>();
    overlay->sortingOrder = 5;
    Widget("OnTop", overlay->rectTransform(), {0, 0, 10, 10});
    GameObject* underRoot = GameObject::Create("Under");
    Canvas* under = underRoot->AddComponent<Canvas>();
    under->sortingOrder = -1;
    Widget("Beneath", under->rectTransform(), {0, 0, 10, 10});

    // Canvases come in sortingOrder, with the root canvas between -1 and 5. Within a canvas a
    // parent precedes its children, and its whole subtree precedes the next sibling. The inactive
    // and the disabled widget give no item.
    EXPECT_EQ(Names(Collect()), (std::vector<std::string>{"Beneath", "Back", "Panel", "PanelChild", "Front", "OnTop"}));

    overlay->SetEnabled(false);
    EXPECT_EQ(Names(Collect()).back(), "Front");
}

TEST_F(DrawList, NestedGroupsMultiplyAlpha) {
    RectTransform* outer = CreateRect("Outer", root());
    outer->StretchToParent();
    outer->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    RectTransform* inner = CreateRect("Inner", outer);
    inner->StretchToParent();
    CanvasGroup* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    innerGroup->SetAlpha(0.4f);
    Image* img = Widget("Img", inner, {10, 20, 30, 40});
    img->color = Color(1, 0, 0, 0.5f);

    auto items = Collect();
    ASSERT_EQ(items.size(), 1u);
    // Both groups and the image's own alpha multiply: 0.5 * 0.4 * 0.5 = 0.1. Once the inner group
    // ignores its parents, the outer 0.5 drops out and 0.2 remains.
    EXPECT_NEAR(items[0].color.a, 0.5f * 0.4f * 0.5f, 1e-6f);
    EXPECT_EQ(items[0].color.r, 1);
    ExpectRect(items[0].screenRect, {10, 20, 30, 40});

    innerGroup->ignoreParentGroups = true;
    EXPECT_NEAR(Collect()[0].color.a, 0.4f * 0.5f, 1e-6f);

    // a group faded out draws nothing; alpha is held in 0..1
    innerGroup->SetAlpha(-3);
    EXPECT_TRUE(Collect().empty());
    innerGroup->SetAlpha(7);
    EXPECT_EQ(innerGroup->alpha(), 1);
    // NaN fails every ordered comparison, so it can slip through a plain range clamp; here it has
    // to end as 0.
    innerGroup->SetAlpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(innerGroup->alpha(), 0);
}

TEST_F(DrawList, FillAmountIsHeldInRange) {
    Image* bar = Widget("Bar", root(), {0, 0, 100, 10});
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Radial360;
    bar->fillOrigin = 2;
    // Pairs of the amount set and the amount held. Infinity is held as 1, while NaN becomes 0, an
    // empty bar.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 1}, {1, 1}, {0, 0},
    };
    for (auto [in, held] : cases) {
        SCOPED_TRACE(in);
        bar->SetFillAmount(in);
        EXPECT_EQ(bar->fillAmount(), held);
    }
    bar->SetFillAmount(0.3f);
    auto items = Collect();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].filled);
    EXPECT_EQ(items[0].fillMethod, FillMethod::Radial360);
    EXPECT_EQ(items[0].fillOrigin, 2);
    EXPECT_FLOAT_EQ(items[0].fillAmount, 0.3f);

    // a simple image ignores its fill amount
    bar->type = ImageType::Simple;
    // The image still holds 0.3 from above, but its item reports 1, so the whole picture is drawn.
    EXPECT_FLOAT_EQ(Collect()[0].fillAmount, 1);
}

TEST_F(DrawList, RichTextBecomesRuns) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Base style is size 20, not bold. Tags nest, so bold inside size=40 gives a bold run of 40,
    // and an unclosed tag lasts to the end. A stray closing tag, an unknown tag or a size that is
    // no positive number stays in the text as typed, and an empty run is dropped.
    const Case cases[] = {
        {"plain", {{"plain", false, 20}}},
        {"a <b>bold</b> word", {{"a ", false, 20}, {"bold", true, 20}, {" word", false, 20}}},
        {"<size=40>big <b>and bold</b></size> small",
         {{"big ", false, 40}, {"and bold", true, 40}, {" small", false, 20}}},
        {"<b>open to the end", {{"open to the end", true, 20}}},
        {"stray </b> and <i>unknown</i>", {{"stray </b> and <i>unknown</i>", false, 20}}},
        {"<size=abc>x</size>", {{"<size=abc>x</size>", false, 20}}},
        {"<size=0>x", {{"<size=0>x", false, 20}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", false, 20}}},
        {"<b></b>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text::ParseRichText(c.text, 20, false), c.runs);
    }

    Text* label = Widget<Text>("Label", root(), {0, 0, 200, 40});
    label->text = "<b>1,808</b> G";
    label->fontSize = 24;
    label->alignment = TextAnchor::MiddleCenter;
    auto items = Collect();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, DrawKind::Text);
    EXPECT_EQ(items[0].runs, (std::vector<TextRun>{{"1,808", true, 24}, {" G", false, 24}}));
    EXPECT_EQ(items[0].alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(label->plainText(), "1,808 G");
    label->richText = false;
    // With rich text off the tags are ordinary characters, so they stay in the plain text.
    EXPECT_EQ(label->plainText(), "<b>1,808</b> G");
}

TEST_F(DrawList, ItemsCarryScaleTexturesAndClipping) {
    // Twice the 1280 x 720 reference on both sides, so one canvas unit now covers two pixels.
    Input::SetScreenSize({2560, 1440});
    Tick();
    RectTransform* view = Rect("View", root(), {0, 0}, {100, 100}, {200, 100});
    view->gameObject()->AddComponent<RectMask>();
    RawImage* flag = Widget<RawImage>("Flag", view, {0, 0, 40, 20});
    flag->texture = {7, "flags/de"};
    flag->uvRect = {0, 0, 0.5f, 1};

    auto items = Collect();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, DrawKind::RawImage);
    EXPECT_EQ(items[0].texture.id, 7u);
    EXPECT_FLOAT_EQ(items[0].pixelScale, 2);
    // The flag sits at the view's corner, (100, 100) in canvas units, and measures 40 x 20;
    // doubled, that is (200, 200) and 80 x 40. The clip rectangle is the whole view, 200 x 100,
    // doubled the same way.
    ExpectRect(items[0].screenRect, {200, 200, 80, 40});
    EXPECT_TRUE(items[0].clipped);
    ExpectRect(items[0].clipRect, {200, 200, 400, 200});
}

} // namespace
} // namespace ui_test
