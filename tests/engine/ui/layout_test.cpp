/*
 * Checks where rectangles end up on screen, from the anchor arithmetic up to canvas scaling,
 * direct transform moves, reparenting and instancing, and which kind flags a component class gets.
 * Screen rectangles are x, y, width and height with y growing upwards, and the root covers 1280 x
 * 720 at scale 1 unless a test changes the screen. The Rect helper takes anchor, anchored position
 * and size and, as the expected values show, puts the pivot at the anchor.
 */
#include "tests/engine/ui/UiWorld.h"

#include <cmath>

namespace ui_test {
namespace {

class Layout : public UiWorld {};

struct PlacementCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    engine::ui::Rect screen;
};

// The size is the anchors' span of the parent plus sizeDelta, and the pivot sits at its own
// fraction of that span plus anchoredPosition. For "stretched both ways", 1280 - 40 by 720 - 60 is
// 1240 x 660, the pivot lands on (630, 350), and half the size back from there is (10, 20).
TEST_F(Layout, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    const PlacementCase cases[] = {
        {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {10, 20}, {550, 330, 200, 100}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {5, 5}, {5, 5, 100, 50}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-10, -10}, {1220, 660, 50, 50}},
        {"pivot away from the anchor", {0, 1}, {0, 1}, {0.5f, 0.5f}, {100, 100}, {0, 0}, {-50, 670, 100, 100}},
        {"stretched across", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-100, 60}, {0, 0}, {50, 330, 1180, 60}},
        {"stretched both ways", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {-10, -10}, {10, 20, 1240, 660}},
        {"part of the parent", {0.25f, 0}, {0.75f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {320, 0, 640, 360}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rt = CreateRect(c.what, root());
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(rt->screenRect(), c.screen);
        // Equal to the screen rectangle only because the scale factor is 1 here.
        ExpectRect(rt->canvasRect(), c.screen);
        EXPECT_EQ(rt->anchoredPosition(), c.anchoredPosition);
    }
}

TEST_F(Layout, OffsetsAndStretchFillTheParent) {
    RectTransform* panel = Rect("Panel", root(), {0.5f, 0.5f}, {100, 40}, {400, 200});
    RectTransform* child = Rect("Child", panel, {0.2f, 0.1f}, {33, -7}, {12, 80});

    child->SetAnchors({0, 0}, {1, 1});
    // Each offset runs from an anchor to the matching corner, so a negative offsetMax pulls
    // inwards: 400 - 10 - 30 = 360 wide, 200 - 20 - 40 = 140 high.
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -40});
    EXPECT_EQ(child->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(child->offsetMax(), Vector2(-30, -40));
    // the panel spans 540..940 x 300..500
    ExpectRect(child->screenRect(), {550, 320, 360, 140});

    // both offsets zero: the child covers its parent whatever it held before
    child->FillAnchors();
    ExpectRect(child->screenRect(), panel->screenRect());
    EXPECT_EQ(child->sizeDelta(), Vector2(0, 0));

    RectTransform* other = Rect("Other", panel, {1, 1}, {5, 5}, {10, 10});
    // The rectangle starts pinned to a corner, so this call has to change the anchors too;
    // FillAnchors above began with stretched ones.
    other->StretchToParent();
    ExpectRect(other->screenRect(), {540, 300, 400, 200});
}

TEST_F(Layout, ChangingAnchorsKeepsTheAnchoredPosition) {
    // a progress bar: its right anchor follows the progress
    RectTransform* track = Rect("Track", root(), {0, 0}, {100, 100}, {400, 20});
    RectTransform* bar = CreateRect("Bar", track);
    bar->SetAnchors({0, 0}, {1, 1});
    bar->FillAnchors();
    // With zero offsets the edges lie on the anchors: 0.25 * 400 = 100 wide, and 0.75 gives 300.
    bar->SetAnchorMax({0.25f, 1});
    ExpectRect(bar->screenRect(), {100, 100, 100, 20});
    bar->SetAnchorMax({0.75f, 1});
    ExpectRect(bar->screenRect(), {100, 100, 300, 20});
    EXPECT_EQ(bar->offsetMin(), Vector2(0, 0));
    EXPECT_EQ(bar->offsetMax(), Vector2(0, 0));

    RectTransform* pin = Rect("Pin", root(), {0.5f, 0.5f}, {30, 40}, {10, 10});
    // The stored (30, 40) now counts from the upper-right corner, so the rectangle jumps on
    // screen.
    pin->SetAnchors({1, 1}, {1, 1});
    EXPECT_EQ(pin->anchoredPosition(), Vector2(30, 40));
    ExpectRect(pin->screenRect(), {1280 + 30 - 5, 720 + 40 - 5, 10, 10});
}

TEST_F(Layout, ChildrenFollowTheirParentsSize) {
    RectTransform* panel = Rect("Panel", root(), {0, 0}, {0, 0}, {200, 100});
    RectTransform* corner = Rect("Corner", panel, {1, 1}, {0, 0}, {20, 20});
    RectTransform* fill = CreateRect("Fill", panel);
    fill->StretchToParent();

    panel->SetSizeDelta({600, 300});
    ExpectRect(corner->screenRect(), {580, 280, 20, 20});
    ExpectRect(fill->screenRect(), {0, 0, 600, 300});
    EXPECT_EQ(corner->anchoredPosition(), Vector2(0, 0));
}

TEST_F(Layout, ScaleFactorFollowsTheScreen) {
    RectTransform* corner = Rect("Corner", root(), {1, 1}, {-10, -10}, {100, 50});
    // The match value blends the width and height ratios by powers, not linearly: 1280 x 1440 has
    // ratios 1 and 2, and halfway is sqrt(1 * 2), not 1.5.
    struct Case {
        Vector2 screen;
        float match;
        float factor;
    };
    const Case cases[] = {
        {{1280, 720}, 0, 1}, {{2560, 1440}, 0, 2}, {{640, 360}, 0.5f, 0.5f},
        {{1280, 1440}, 0, 1}, {{1280, 1440}, 1, 2}, {{1280, 1440}, 0.5f, std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        Input::SetScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        Tick();
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f);
        // The root's own rectangle is measured from its central pivot in canvas units: 2560 x 1440
        // at factor 2 gives {-640, -360, 1280, 720}.
        ExpectRect(root()->rect(), {-c.screen.x / c.factor / 2, -c.screen.y / c.factor / 2, c.screen.x / c.factor,
                                    c.screen.y / c.factor}, 1e-2f);
        // the corner stays 10 canvas units from the top-right corner of the screen
        const float f = c.factor;
        ExpectRect(corner->screenRect(), {c.screen.x - 110 * f, c.screen.y - 60 * f, 100 * f, 50 * f}, 1e-2f);
        ExpectRect(corner->canvasRect(), {c.screen.x / f - 110, c.screen.y / f - 60, 100, 50}, 1e-2f);
    }

    // From here the screen size plays no part in the factor.
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->constantScaleFactor = 3;
    Tick();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3);
}

TEST_F(Layout, TheTransformStaysTheTruthForPosition) {
    RectTransform* sign = Rect("Sign", root(), {0.5f, 0.5f}, {0, 0}, {80, 80});
    // world positions are screen pixels
    sign->transform()->SetPosition({100, 200, 0});
    // Derived back from the transform: the pixel position less the anchor at (640, 360).
    EXPECT_EQ(sign->anchoredPosition(), Vector2(100 - 640, 200 - 360));
    ExpectRect(sign->screenRect(), {60, 160, 80, 80});

    // a tween moving the local x moves the rectangle
    Vector3 lp = sign->transform()->localPosition();
    sign->transform()->SetLocalPosition({lp.x - 300, lp.y, lp.z});
    EXPECT_NEAR(sign->screenRect().x, -240, 1e-3f);

    // one icon moved onto another's place
    RectTransform* anchor = Rect("Anchor", root(), {1, 0}, {-50, 50}, {30, 30});
    RectTransform* icon = Rect("Icon", root(), {0, 1}, {20, -20}, {30, 30});
    // A transform's position is that of the pivot, so the pivots must match first. With its own
    // pivot (0, 1) the icon would cover 1230..1260 x 20..50 instead of 1200..1230 x 50..80.
    icon->SetPivot(anchor->pivot());
    icon->transform()->SetPosition(anchor->transform()->position());
    ExpectRect(icon->screenRect(), anchor->screenRect());

    // scaling around the pivot, and hit tests on the scaled shape
    RectTransform* box = Rect("Box", root(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    box->SetPivot({0.5f, 0.5f});
    box->transform()->SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(box->screenRect(), {615, 335, 50, 50});
    EXPECT_TRUE(box->ContainsScreenPoint({630, 350}));
    // 600 lies in the unscaled 590..690 but outside the scaled 615..665.
    EXPECT_FALSE(box->ContainsScreenPoint({600, 350}));
    box->transform()->SetLocalScale({0, 0, 1});
    // A zero scale has no inverse to map the point back with, and even the pivot point must miss.
    EXPECT_FALSE(box->ContainsScreenPoint({640, 360}));
}

TEST_F(Layout, ReparentingKeepsTheScreenPlace) {
    RectTransform* a = Rect("A", root(), {0, 0}, {100, 100}, {300, 300});
    RectTransform* b = Rect("B", root(), {1, 1}, {-50, -50}, {200, 200});
    RectTransform* item = Rect("Item", a, {0.5f, 0.5f}, {10, 10}, {20, 20});
    const engine::ui::Rect before = item->screenRect();
    // The true keeps the world place, so the anchored position is worked out anew against b while
    // the item stays at (250, 250).
    item->transform()->SetParent(b->transform(), true);
    ExpectRect(item->screenRect(), before);
    // later layout changes of the new parent move it as a child of that parent
    b->SetAnchoredPosition({-60, -50});
    ExpectRect(item->screenRect(), {before.x - 10, before.y, 20, 20});
}

TEST_F(Layout, InstancesUnderAParentKeepTheirAnchoredPlace) {
    Resources::Register("UiTest/Row", [] {
        // Built without a parent, so these values only gain a place on screen when Instantiate
        // puts the copy under the list.
        RectTransform* row = CreateRect("Row");
        row->SetAnchors({0, 1}, {1, 1});
        row->SetPivot({0.5f, 1});
        row->SetSizeDelta({-20, 40});
        row->SetAnchoredPosition({0, -10});
        return row->gameObject();
    });
    RectTransform* list = Rect("List", root(), {0, 0}, {100, 100}, {300, 400});
    GameObject* row = Instantiate(Resources::Load<GameObject>("UiTest/Row"), list->transform());
    auto* rt = row->GetComponent<RectTransform>();
    EXPECT_EQ(rt->anchoredPosition(), Vector2(0, -10));
    // The width is 300 - 20 = 280. The top edge hangs 10 below the list's top at 500, and a height
    // of 40 puts the bottom at 450.
    ExpectRect(rt->screenRect(), {110, 450, 280, 40});
    Resources::ClearRegistry();
}


// an image that also arranges its children, and a component that is no behaviour
struct ArrangingImage : Image, ILayoutController {
    // Empty, as only the base classes count for the kind.
    void SetLayout() override {}
};
struct PlainComponent : Component {};

// Kinds are bit flags that follow from the class, and the comparison is exact, so an extra bit
// fails as much as a missing one. A class with two roles carries both bits, and a component with
// none of them, the plain transform included, answers 0.
TEST_F(Layout, ComponentKindsFollowTheClass) {
    GameObject* g = GameObject::Create("Kinds", root()->transform());
    struct Case {
        const char* what;
        Component* component;
        uint8_t kind;
    } cases[] = {
        {"rectangle", g->AddComponent<RectTransform>(), kKindRect},
        {"group", g->AddComponent<CanvasGroup>(), kKindGroup | kKindBehaviour},
        {"mask", g->AddComponent<RectMask>(), kKindMask | kKindBehaviour},
        {"canvas", g->AddComponent<Canvas>(), kKindCanvas | kKindBehaviour},
        {"image", g->AddComponent<Image>(), kKindGraphic | kKindBehaviour},
        {"text", g->AddComponent<Text>(), kKindGraphic | kKindBehaviour},
        {"layout group", g->AddComponent<VerticalLayoutGroup>(), kKindLayout | kKindBehaviour},
        {"button", g->AddComponent<Button>(), kKindBehaviour},
        {"image that arranges", g->AddComponent<ArrangingImage>(), kKindGraphic | kKindLayout | kKindBehaviour},
        {"plain component", g->AddComponent<PlainComponent>(), 0},
        {"transform", g->transform(), 0},
    };
    // the second round answers from the cache
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(KindOf(*c.component), c.kind);
        }
}

} // namespace
} // namespace ui_test
