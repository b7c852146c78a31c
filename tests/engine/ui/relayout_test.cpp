// A canvas keeps its tree between layouts; these change the tree after a frame has laid it
// out and check that hits, drawing and layout groups follow at once.
#include "tests/engine/ui/UiWorld.h"

namespace ui_test {
namespace {

class Relayout : public UiWorld {
protected:
    /// the name of the topmost raycast target under `p`, "" when none
    std::string Top(Vector2 p) {
        auto hits = EventSystem::Get().RaycastAll(p);
        return hits.empty() ? "" : hits.front().gameObject->name;
    }
    std::vector<std::string> Drawn() {
        std::vector<UIDrawItem> items;
        Canvas::CollectAllDrawLists(items);
        std::vector<std::string> out;
        for (auto& i : items) out.push_back(i.source->gameObject()->name);
        return out;
    }
};

TEST_F(Relayout, MovedScaledAndResizedRectanglesAreHitWhereTheyAreNow) {
    RectTransform* panel = Rect("Panel", root(), {0, 0}, {0, 0}, {600, 400});
    Image* box = Widget("Box", panel, {100, 100, 50, 50});
    Tick();
    ASSERT_EQ(Top({125, 125}), "Box");

    // moved through its transform, as a tween does
    Vector3 lp = box->transform()->localPosition();
    box->transform()->SetLocalPosition(lp + Vector3{300, 0, 0});
    EXPECT_EQ(Top({125, 125}), "");
    EXPECT_EQ(Top({425, 125}), "Box");
    Tick();
    EXPECT_EQ(Top({425, 125}), "Box");

    // its parent moved
    panel->SetAnchoredPosition({0, 200});
    EXPECT_EQ(Top({425, 125}), "");
    EXPECT_EQ(Top({425, 325}), "Box");

    // grown by its rectangle: 400..600 x 300..350
    box->rectTransform()->SetSizeDelta({200, 50});
    EXPECT_EQ(Top({590, 340}), "Box");

    // shrunk to half around its lower-left pivot: 400..500
    box->transform()->SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(Top({490, 310}), "Box");
    EXPECT_EQ(Top({510, 310}), "");
    box->transform()->SetLocalScale({0, 0, 1});
    EXPECT_EQ(Top({401, 301}), "");

    // turned a quarter about the screen's axis around its pivot (400, 300): it now spans
    // 350..400 x 300..500 (the full size again)
    box->transform()->SetLocalScale({1, 1, 1});
    box->transform()->SetLocalRotation(Quaternion::Euler({0, 0, 90}));
    EXPECT_EQ(Top({375, 450}), "Box");
    EXPECT_EQ(Top({450, 325}), "");
}

TEST_F(Relayout, ReparentedAfterALayoutKeepsTheScreenPlaceOrTheAnchoredPlace) {
    RectTransform* a = Rect("A", root(), {0, 0}, {100, 100}, {300, 300});
    RectTransform* b = Rect("B", root(), {0, 0}, {500, 100}, {200, 200});
    // pivot in the middle: 700..900 x 0..200, so that its anchor lies elsewhere than its pivot
    RectTransform* c = Rect("C", root(), {0, 0}, {800, 100}, {200, 200});
    c->SetPivot({0.5f, 0.5f});
    Image* item = Widget("Item", a, {10, 10, 20, 20});
    Tick();
    ASSERT_EQ(Top({120, 120}), "Item");

    // moved keeping its world pose: it stays where it is on screen, then follows B
    item->transform()->SetParent(b->transform(), true);
    EXPECT_EQ(Top({120, 120}), "Item");
    b->SetAnchoredPosition({490, 100});
    EXPECT_EQ(Top({101, 120}), "Item");
    EXPECT_EQ(Top({125, 120}), "");

    // nudged through its transform (now 105..125, anchored at (-385, 10) from B's corner),
    // a frame later moved under C keeping its local pose: the anchored place stays, now from
    // C's lower-left corner
    item->transform()->Translate({5, 0, 0});
    Tick(2);
    item->transform()->SetParent(c->transform(), false);
    EXPECT_EQ(Top({325, 20}), "Item");
    EXPECT_EQ(Top({425, 120}), "");
    EXPECT_EQ(item->rectTransform()->anchoredPosition(), Vector2(-385, 10));
}

TEST_F(Relayout, ObjectsSwitchedOnOrOffAfterALayoutAreHitAndDrawnAccordingly) {
    Widget("Back", root(), {0, 0, 400, 400});
    // a plain container, no behaviour of its own
    RectTransform* holder = Rect("Holder", root(), {0, 0}, {0, 0}, {400, 400});
    Widget("Front", holder, {100, 100, 100, 100});
    Image* popup = Widget("Popup", root(), {150, 150, 100, 100});
    popup->gameObject()->SetActive(false);
    Tick();
    ASSERT_EQ(Top({160, 160}), "Front");
    ASSERT_EQ(Drawn(), (std::vector<std::string>{"Back", "Front"}));

    popup->gameObject()->SetActive(true);
    EXPECT_EQ(Top({160, 160}), "Popup");
    holder->gameObject()->SetActive(false);
    EXPECT_EQ(Top({120, 120}), "Back");
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Back", "Popup"}));
    Tick();
    holder->gameObject()->SetActive(true);
    popup->SetEnabled(false);
    EXPECT_EQ(Top({160, 160}), "Front");
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Back", "Front"}));
}

TEST_F(Relayout, TheScreenResizedMovesWhatHangsFromItsCorners) {
    Rect("Corner", root(), {1, 1}, {0, 0}, {10, 10})->gameObject()->AddComponent<Image>();
    Tick();
    ASSERT_EQ(Top({1275, 715}), "Corner");

    // twice the reference: the scale factor doubles, the corner is 20 pixels wide
    Input::SetScreenSize({2560, 1440});
    EXPECT_EQ(Top({2545, 1425}), "Corner");
    EXPECT_EQ(Top({1275, 715}), "");
    Tick();
    EXPECT_EQ(Top({2545, 1425}), "Corner");
}

TEST_F(Relayout, ALayoutGroupPlacesChildrenAddedReorderedRemovedOrSwitchedOff) {
    RectTransform* list = Rect("List", root(), {0, 1}, {0, 0}, {300, 500}); // top at y 720
    list->SetPivot({0, 1});
    list->gameObject()->AddComponent<VerticalLayoutGroup>()->spacing = 10;
    auto row = [&](const std::string& name) {
        RectTransform* rt = CreateRect(name, list);
        rt->SetSizeDelta({100, 40});
        rt->gameObject()->AddComponent<Image>();
        return rt;
    };
    // the name of the row at the n-th slot from the top (slots 50 units apart)
    auto at = [&](int slot) { return Top({150, 720 - 20 - 50.0f * slot}); };
    row("R0");
    row("R1");
    Tick();
    ASSERT_EQ(at(0), "R0");
    ASSERT_EQ(at(1), "R1");

    RectTransform* r2 = row("R2");
    Tick();
    EXPECT_EQ(at(2), "R2");

    r2->transform()->SetAsFirstSibling();
    Tick();
    EXPECT_EQ(at(0), "R2");
    EXPECT_EQ(at(1), "R0");

    list->transform()->Find("R0")->gameObject()->SetActive(false);
    Tick();
    EXPECT_EQ(at(1), "R1");
    EXPECT_EQ(at(2), "");

    Destroy(r2->gameObject());
    Tick(2);
    EXPECT_EQ(at(0), "R1");

    // a row that is no graphic, only a rectangle, still takes its place when switched on
    RectTransform* gap = CreateRect("Gap", list);
    gap->SetSizeDelta({100, 40});
    gap->transform()->SetAsFirstSibling();
    Tick();
    EXPECT_EQ(at(1), "R1");
    gap->gameObject()->SetActive(false);
    Tick();
    EXPECT_EQ(at(0), "R1");
}

TEST_F(Relayout, ComponentsAddedOrRemovedAndSiblingsReorderedAfterALayout) {
    Image* low = Widget("Low", root(), {0, 0, 100, 100});
    Image* high = Widget("High", root(), {0, 0, 100, 100});
    RectTransform* plain = Rect("Plain", root(), {0, 0}, {200, 0}, {100, 100});
    Tick();
    ASSERT_EQ(Top({50, 50}), "High");
    ASSERT_EQ(Top({250, 50}), "");

    low->transform()->SetAsLastSibling();
    EXPECT_EQ(Top({50, 50}), "Low");
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"High", "Low"}));

    plain->gameObject()->AddComponent<Image>();
    EXPECT_EQ(Top({250, 50}), "Plain");

    // a group that lets the pointer through
    CanvasGroup* group = low->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(Top({50, 50}), "High");
    group->blocksRaycasts = true;
    EXPECT_EQ(Top({50, 50}), "Low");

    // a destroyed graphic is gone at once, and its object at the end of the frame
    Destroy(low);
    EXPECT_EQ(Top({50, 50}), "High");
    Destroy(high->gameObject());
    Tick();
    EXPECT_EQ(Top({50, 50}), "");
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Plain"}));
}

} // namespace
} // namespace ui_test
