/*
 * Draws images, raw images and texts on a canvas and reads the pixels back, to check what they
 * cover, in which colour and in how many draw calls. The fixture gives each test a black camera
 * and a canvas where one unit is one pixel; Widget puts a component on it, and Tick followed by
 * Draw brings it to the screen that At and Count read. The pixels are those of the last Draw, so a
 * changed widget needs both calls again. The last test works without drawing: it asks the
 * EventSystem's projection hook, ready after UIPass::Install, where world points fall on the
 * screen.
 */
#include "tests/engine/platform/GLFixture.h"

#include "engine/render/Textures.h"
#include "engine/render/passes/UIPass.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UI.h"

using namespace engine;
using testing_support::ColorNear;

namespace {

class UIDraw : public testing_support::GLWorld {
protected:
    ui::Canvas* canvas = nullptr;

    // GTEST_SKIP in the base SetUp only returns from that function, so this one has to look at
    // IsSkipped and leave before it makes anything.
    void SetUp() override {
        GLWorld::SetUp();
        if (IsSkipped()) return;
        // On black, a lit pixel can only come from the UI.
        MakeCamera(Color::black());
        UIPass::Install();
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<ui::RectTransform>();
        canvas = root->AddComponent<ui::Canvas>();
        // With a fixed factor of 1 the numbers given to Widget are pixels, and Count can compare
        // the same rectangle with the screen.
        canvas->scaleMode = ui::CanvasScaleMode::ConstantPixelSize;
        canvas->constantScaleFactor = 1;
    }

    /// a rectangle at screen pixels (x, y) of w x h
    template <class G>
    G* Widget(ui::Rect r) {
        // Both anchors and the pivot sit in the parent's lower left corner. The anchored position
        // is then the rectangle's own lower left corner, and the size delta is its full size
        // because the anchors span nothing.
        ui::RectTransform* rt = ui::CreateRect("Widget", canvas->rectTransform());
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(r.size());
        rt->SetAnchoredPosition(r.min());
        return rt->gameObject()->template AddComponent<G>();
    }

    // Compares channel by channel, the limit included, and leaves alpha out.
    static bool Near(Color a, Color b, float tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    /// pixels of rectangle `r` whose colour is near `c`, and those outside it
    std::pair<int, int> Count(ui::Rect r, Color c, float tol = 0.1f) const {
        // A pixel belongs to the rectangle when its centre does, hence the 0.5: a rectangle from x
        // 40 to 160 owns the columns 40 to 159, exactly 120 of them.
        int inside = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Near(At(x, y), c, tol)) (r.Contains({x + 0.5f, y + 0.5f}) ? inside : outside)++;
        return {inside, outside};
    }
};

TEST_F(UIDraw, ImageFillCoversItsShareOfTheRectangle) {
    const ui::Rect r{40, 30, 120, 120};
    ui::Image* img = Widget<ui::Image>(r);
    img->color = Color::red();
    img->type = ui::ImageType::Filled;
    // A point with x -1 is not checked, since an amount of 0 has no filled point and an amount of
    // 1 no empty one. For the first case, 0.3 of 120 pixels fills 36 columns, x 40 to 76: the
    // filled point lies at x 52, the empty one at x 100.
    struct Case {
        ui::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        // a point (fractions of the rectangle) that must be filled, and one that must not
        Vector2 filled, empty;
    } cases[] = {
        {ui::FillMethod::Horizontal, 0, true, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
        {ui::FillMethod::Horizontal, 1, true, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
        {ui::FillMethod::Vertical, 0, true, 0.75f, {0.5f, 0.6f}, {0.5f, 0.9f}},
        {ui::FillMethod::Vertical, 1, true, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
        // from the bottom, clockwise on screen: the bottom-left quarter first
        {ui::FillMethod::Radial360, 0, true, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {ui::FillMethod::Radial360, 0, false, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
        {ui::FillMethod::Radial360, 2, true, 0.6f, {0.8f, 0.5f}, {0.2f, 0.75f}},
        {ui::FillMethod::Radial180, 0, true, 0.5f, {0.2f, 0.6f}, {0.8f, 0.6f}},
        {ui::FillMethod::Radial90, 0, true, 0.5f, {0.3f, 0.8f}, {0.8f, 0.3f}},
        {ui::FillMethod::Horizontal, 0, true, 0, {-1, -1}, {0.5f, 0.5f}},
        {ui::FillMethod::Radial360, 0, true, 1, {0.05f, 0.05f}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin
                                        << (c.clockwise ? " cw " : " ccw ") << c.amount);
        // One image serves all cases, so each round sets all four values and nothing of the case
        // before it stays.
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->SetFillAmount(c.amount);
        Tick();
        Draw();
        auto [inside, outside] = Count(r, Color::red());
        EXPECT_EQ(outside, 0);
        // The tolerance is needed for more than ragged edges: 0.6 of a full turn is 216 degrees,
        // and such a sweep covers about 0.591 of a square, not 0.6. Of 14400 pixels 0.015 is 216.
        EXPECT_NEAR(inside / (r.width * r.height), c.amount, 0.015f);
        // Turns a fraction of the rectangle into a pixel: {0.25, 0.25} is (70, 60) on the screen.
        auto at = [&](Vector2 f) { return At(static_cast<int>(r.x + f.x * r.width), static_cast<int>(r.y + f.y * r.height)); };
        if (c.filled.x >= 0) {
            EXPECT_TRUE(ColorNear(at(c.filled), Color::red()));
        }
        if (c.empty.x >= 0) {
            EXPECT_TRUE(ColorNear(at(c.empty), Color::black()));
        }
    }
}

TEST_F(UIDraw, ImagesBlendByAlphaAndRawImagesShowTheirTexture) {
    auto tex = std::make_shared<Texture2D>(2, 2);
    // Without blending between texels each one fills a flat block of 40 x 40 pixels. The rectangle
    // runs from 10 to 90 and splits at 50, so pixel 20 falls in texel 0 and pixel 80 in texel 1 on
    // either axis.
    tex->filterMode = FilterMode::Point;
    tex->SetPixel(0, 0, Color::blue());
    tex->SetPixel(1, 0, Color::green());
    tex->SetPixel(0, 1, Color::green());
    tex->SetPixel(1, 1, Color::blue());
    tex->Apply();
    auto* raw = Widget<ui::RawImage>({10, 10, 80, 80});
    raw->texture.id = Textures::Handle(tex);
    auto* veil = Widget<ui::Image>({200, 10, 80, 80});
    // Half of white over the black background gives 0.5 in each channel.
    veil->color = {1, 1, 1, 0.5f};
    Tick();
    Draw();
    EXPECT_TRUE(ColorNear(At(20, 20), Color::blue()));
    EXPECT_TRUE(ColorNear(At(80, 20), Color::green()));
    EXPECT_TRUE(ColorNear(At(80, 80), Color::blue()));
    EXPECT_TRUE(ColorNear(At(240, 50), {0.5f, 0.5f, 0.5f, 1}, 0.02f));
}

TEST_F(UIDraw, TextInksInsideItsRectangleAndFollowsTheRichTextTags) {
    const ui::Rect r{10, 60, 300, 60};
    ui::Text* text = Widget<ui::Text>(r);
    text->color = Color::white();
    text->fontSize = 24;
    text->alignment = ui::TextAnchor::MiddleCenter;

    // Draws the string anew and measures the whole screen, not just the rectangle. The picture
    // stays for whoever reads pixels next, as Count does below. With nothing lit the height comes
    // out negative, because top and bottom keep their starting values.
    auto ink = [&](const std::string& s) {
        text->text = s;
        Tick();
        Draw();
        // lit pixels and the height of the rows that hold them
        int lit = 0, top = -1, bottom = kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(x, y).r > 0.5f) {
                    ++lit;
                    top = std::max(top, y);
                    bottom = std::min(bottom, y);
                }
        return std::pair{lit, top - bottom};
    };
    auto [plainInk, plainHeight] = ink("Hello World");
    EXPECT_GT(plainInk, 200);
    // Still the picture of the plain "Hello World". The wide tolerance also takes in the softened
    // edges of the glyphs, down to half brightness.
    auto [inside, outside] = Count(r, Color::white(), 0.5f);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 100);
    auto [boldInk, boldHeight] = ink("<b>Hello World</b>");
    EXPECT_GT(boldInk, plainInk * 1.15f) << "bold strokes are thicker";
    // 40 against the font size of 24 is a ratio of 1.67; asking for 1.3 leaves room for rows that
    // the larger word does not stretch in proportion.
    auto [bigInk, bigHeight] = ink("Hello <size=40>World</size>");
    EXPECT_GT(bigHeight, plainHeight * 1.3f);
    EXPECT_GT(bigInk, plainInk * 1.3f);
    // a tag the text does not know shows as written: more ink than without it
    auto [oddInk, oddHeight] = ink("Hello <i>World");
    EXPECT_GT(oddInk, plainInk);

    // centred: the ink sits around the rectangle's middle
    ink("Hi");
    // The mean x of all lit pixels stands for the text's centre; the rectangle's own middle is 10
    // + 150 = 160.
    long sumX = 0, n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (At(x, y).r > 0.5f) sumX += x, ++n;
    ASSERT_GT(n, 0);
    EXPECT_NEAR(static_cast<float>(sumX) / n, r.center().x, 6);
}

TEST_F(UIDraw, TextsAndPlainRectanglesBetweenThemShareOneDraw) {
    // bar, label, bold label at another size, bar: one texture serves them all
    const ui::Rect bar1{20, 20, 200, 20}, bar2{20, 160, 200, 20};
    Widget<ui::Image>(bar1)->color = Color::red();
    ui::Text* label = Widget<ui::Text>({20, 60, 300, 40});
    label->text = "Distance 1,234 m";
    label->fontSize = 20;
    ui::Text* bold = Widget<ui::Text>({20, 110, 300, 40});
    bold->text = "<b>Kills</b> 56";
    bold->fontSize = 26;
    Widget<ui::Image>(bar2)->color = Color::green();
    Tick();
    Draw();
    // With a texture of their own for the bars, this order would take at least three draws: bar,
    // both labels, bar.
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    // the bars keep their colour all over, drawn from the glyph page's white spot
    EXPECT_EQ(Count(bar1, Color::red()).first, static_cast<int>(bar1.width * bar1.height));
    // 200 x 20, so exactly 4000 pixels: one missing or tinted beyond the tolerance fails the test.
    EXPECT_EQ(Count(bar2, Color::green()).first, static_cast<int>(bar2.width * bar2.height));
    // Rows 60 to 149 lie between the bars, and asking for red and green together accepts only the
    // white of the labels, not the colour of either bar.
    int ink = 0;
    for (int y = 60; y < 150; ++y)
        for (int x = 20; x < 320; ++x) ink += At(x, y).r > 0.5f && At(x, y).g > 0.5f ? 1 : 0;
    EXPECT_GT(ink, 300) << "both labels are drawn";
}

TEST_F(UIDraw, MaskedItemsAreClippedAndCanvasGroupsFade) {
    ui::Image* panel = Widget<ui::Image>({0, 0, 100, 100});
    panel->color = {1, 1, 1, 1};
    // The group's alpha multiplies the image's own: white at alpha 1 becomes 0.5 over black.
    panel->gameObject()->AddComponent<ui::CanvasGroup>()->SetAlpha(0.5f);

    // a list whose rows run past its mask: only the part inside shows
    const ui::Rect view{150, 40, 100, 60};
    ui::Image* list = Widget<ui::Image>(view);
    // The list is transparent itself, so green inside the view can only come from the row.
    list->color = Color::clear();
    list->gameObject()->AddComponent<ui::RectMask>();
    // Made by hand because Widget hangs things on the canvas, and the row has to be a child of the
    // list for the mask to reach it. Its position counts from the list's corner: 150 - 40 = 110
    // and 40 + 45 = 85.
    ui::RectTransform* row = ui::CreateRect("Row", list->rectTransform());
    row->SetAnchors({0, 0}, {0, 0});
    row->SetPivot({0, 0});
    row->SetSizeDelta({200, 30});
    row->SetAnchoredPosition({-40, 45});
    row->gameObject()->AddComponent<ui::Image>()->color = Color::green();
    Tick();
    Draw();
    EXPECT_TRUE(ColorNear(At(50, 50), {0.5f, 0.5f, 0.5f, 1}, 0.02f));
    auto [inside, outside] = Count(view, Color::green());
    EXPECT_EQ(outside, 0);
    // the row covers x 110..310 and y 85..115 of the screen; the view keeps 150..250 x 85..100
    EXPECT_NEAR(inside, 100 * 15, 100 * 2);
}

} // namespace

namespace {

using UIWorldPoints = testing_support::World;

TEST_F(UIWorldPoints, UIFollowsWorldPointsThroughTheMainCamera) {
    Input::SetScreenSize({1280, 720});
    UIPass::Install();
    // A reference to the hook itself. It looks for the camera on each call: the same hook gives no
    // result now and a point once the camera exists.
    auto& project = ui::EventSystem::Get().worldToScreen;
    ASSERT_TRUE(project);
    EXPECT_FALSE(project({0, 0, 10})) << "no camera yet";
    GameObject* g = GameObject::Create("Camera");
    g->tag = "MainCamera";
    g->transform()->SetPosition({0, 2, -5});
    Camera* cam = g->AddComponent<Camera>();
    auto ahead = project({3, 1, 20});
    ASSERT_TRUE(ahead);
    Vector3 expected = cam->WorldToScreenPoint({3, 1, 20});
    EXPECT_NEAR(ahead->x, expected.x, 1e-3f);
    EXPECT_NEAR(ahead->y, expected.y, 1e-3f);
    // The camera stands at z -5 and this point lies straight on its axis, so nothing but the depth
    // can rule it out.
    EXPECT_FALSE(project({0, 2, -10})) << "behind the camera";
}

} // namespace
