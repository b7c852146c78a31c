/*
 * Checks numbers that pop up, climb, fade and vanish, spawned from a template either under a
 * rectangle or at a world point. The tests advance time with Tick, so ages are counted in frames.
 * The Ref that Spawn returns turns false once its number is gone, which is how the tests see the
 * end of a life.
 */
#include "engine/ui/FloatingNumber.h"

#include "tests/engine/ui/UiWorld.h"

namespace ui_test {
namespace {

class FloatingNumbers : public UiWorld {
protected:
    RectTransform* hud = nullptr;
    FloatingNumberTemplate loot;

    void SetUp() override {
        hud = CreateRect("Hud", root());
        hud->StretchToParent();
        loot.lifetime = 1;
        loot.fade = 0.5f;
        loot.rise = 60;
        loot.prefix = "+";
        loot.color = Color(1, 0.8f, 0, 1);
        // With a lifetime of 1 a number lives for about ten ticks.
        frameTime = 0.1f;
    }
};

TEST_F(FloatingNumbers, RiseFadeAndGoAtTheEndOfTheirLife) {
    // Set before the spawn, because the text is formatted with the culture's digit grouping: 1808
    // becomes 1,808.
    Culture::SetCurrent(Culture::FromLocaleName("en_US"));
    Ref<FloatingNumber> n = FloatingNumber::Spawn(loot, 1808, hud, {0, 0});
    EXPECT_EQ(n->text()->text, "+1,808");
    EXPECT_EQ(n->GetComponent<RectTransform>()->screenRect().center(), Vector2(640, 360));

    float lastY = 360;
    std::vector<float> alphas;
    for (int frame = 0; frame < 9; ++frame) {
        Tick();
        ASSERT_TRUE(n) << "frame " << frame;
        const float y = n->GetComponent<RectTransform>()->screenRect().center().y;
        EXPECT_GT(y, lastY);
        lastY = y;
        // Entry i is taken after i + 1 ticks: alphas[3] at 0.4 s is before the fade, alphas[8] at
        // 0.9 s near its end.
        alphas.push_back(n->text()->color.a);
    }
    // fully seen for the first half, then fading
    EXPECT_FLOAT_EQ(alphas[3], 1);
    EXPECT_LT(alphas[6], alphas[5]);
    EXPECT_LT(alphas[8], 0.3f);
    Tick(2);
    EXPECT_FALSE(n);
}

TEST_F(FloatingNumbers, PermanentOnesStayAndPausedOnesWait) {
    FloatingNumberTemplate stays = loot;
    stays.permanent = true;
    Ref<FloatingNumber> kept = FloatingNumber::Spawn(stays, 50, hud, {0, -100});
    Ref<FloatingNumber> passing = FloatingNumber::Spawn(loot, 7, hud, {0, 100});
    Tick(20);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(passing);
    EXPECT_FLOAT_EQ(kept->text()->color.a, 1);
    // at the top of its climb
    EXPECT_NEAR(kept->GetComponent<RectTransform>()->anchoredPosition().y, -40, 1e-3f);

    Time::timeScale = 0;
    FloatingNumberTemplate realTime = loot;
    realTime.unscaledTime = true;
    Ref<FloatingNumber> frozen = FloatingNumber::Spawn(loot, 1, hud, {0, 0});
    Ref<FloatingNumber> moving = FloatingNumber::Spawn(realTime, 2, hud, {0, 0});
    // 1.2 s of real time: enough to end the unscaled number, while the scaled one does not age at
    // all.
    Tick(12);
    EXPECT_TRUE(frozen);
    EXPECT_FLOAT_EQ(frozen->age, 0);
    EXPECT_FALSE(moving);
    Time::timeScale = 1;
}

TEST_F(FloatingNumbers, WorldNumbersFollowTheirPointOnScreen) {
    // a camera that looks down +z from the origin, 100 pixels per metre, nothing behind it
    EventSystem::Get().worldToScreen = [](Vector3 p) -> std::optional<Vector2> {
        if (p.z <= 0) return std::nullopt;
        return Vector2{640 + p.x * 100, 360 + p.y * 100};
    };
    FloatingNumberTemplate damage;
    damage.rise = 0;
    // The point (1, 2, 5) maps to 640 + 100 and 360 + 200. With no rise the centre is exactly
    // there, and it is right before any Tick.
    Ref<FloatingNumber> n = FloatingNumber::Spawn(damage, 12, Vector3{1, 2, 5});
    EXPECT_TRUE(n->hasWorldAnchor);
    std::vector<UIDrawItem> items;
    Canvas::CollectAllDrawLists(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].screenRect.center(), Vector2(740, 560));

    n->worldPosition = {-1, 0, 5};
    Tick();
    EXPECT_EQ(n->GetComponent<RectTransform>()->screenRect().center(), Vector2(540, 360));
    // The hook gives no screen point for z = -5, so nothing is drawn.
    n->worldPosition = {0, 0, -5};
    Tick();
    items.clear();
    Canvas::CollectAllDrawLists(items);
    EXPECT_TRUE(items.empty());
}

} // namespace
} // namespace ui_test
