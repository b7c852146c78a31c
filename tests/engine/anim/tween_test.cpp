/*
 * Checks easing curves and the life of a tween: start value, delay, loops, completion, killing and
 * the clock it runs on. A tween is created by a static call and tuned by chained setters. It then
 * advances only when Tick runs a frame, so the tests count frames of 0.02 s and compare the value
 * on its target. Several tests fix rules of order, such as what happens when callbacks start or
 * kill tweens during an update, or when two tweens write the same value.
 */
#include "engine/anim/Tween.h"
#include "engine/anim/TweenManager.h"

#include "tests/support/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

class TweenTest : public testing_support::World {
protected:
    void SetUp() override {
        frameTime = 0.02f; // one physics step per frame keeps the clocks easy to follow
        Time::timeScale = 1;
    }
    // The time scale is global, and some tests change it; one ends with it at 0, which would
    // freeze whatever runs next.
    void TearDown() override { Time::timeScale = 1; }
    // The objects have no parent, so their local and world positions agree and tests may mix the
    // two.
    Transform* MakeObject(const char* name = "T") { return GameObject::Create(name)->transform(); }
};

TEST(Ease, EndsAndMidpoints) {
    struct Case {
        Ease ease;
        float mid; // value at t = 0.5
    };
    // The Out curves mirror the In curves: OutQuad at 0.5 is 1 - 0.25, and OutQuint is 1 - 0.5^5 =
    // 0.96875.
    const Case cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f},
        {Ease::OutQuint, 0.96875f}, {Ease::InSine, 1 - std::cos(0.25f * Mathf::PI)},
        {Ease::OutExpo, 1 - std::pow(2.0f, -5.0f)}, {Ease::InOutCubic, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Easing::Name(c.ease)));
        EXPECT_EQ(Easing::Evaluate(c.ease, 0), 0);
        // Exact on purpose. The plain formula for OutExpo, 1 - 2^(-10t), reaches only about 0.999
        // at t = 1, and a tween would stop short of its end value.
        EXPECT_EQ(Easing::Evaluate(c.ease, 1), 1);
        EXPECT_NEAR(Easing::Evaluate(c.ease, 0.5f), c.mid, 1e-4f);
    }
    // the overshooting curves leave [0, 1] on their way
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.6f), 1.0f);
    EXPECT_LT(Easing::Evaluate(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(Easing::Evaluate(Ease::OutElastic, 0.1f), 1.0f);
    // the bounce curves land at 1 and climb back to it at the bounce tops
    EXPECT_NEAR(Easing::Evaluate(Ease::OutBounce, 1 / 2.75f), 1.0f, 1e-4f);
    // InBounce(t) is 1 - OutBounce(1 - t), and at 0.5 both sides use the same t.
    EXPECT_NEAR(Easing::Evaluate(Ease::InBounce, 0.5f), 1 - Easing::Evaluate(Ease::OutBounce, 0.5f), 1e-5f);
}

TEST(Ease, NamesRoundTrip) {
    // The loop relies on the values running without gaps from 0 to InOutBounce, so that one has to
    // stay last for full coverage.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        auto parsed = Easing::Parse(Easing::Name(e));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, e);
    }
    EXPECT_FALSE(Easing::Parse("OutWobble").has_value());
}

TEST_F(TweenTest, ScaleFromOneToTwoWithDefaultEase) {
    Transform* t = MakeObject();
    t->SetLocalScale({5, 5, 5});
    auto tw = Tween::Scale(t, 2.0f, 1)->From(1.0f);
    EXPECT_EQ(t->localScale(), Vector3(1, 1, 1)) << "the from value shows at once";
    EXPECT_EQ(tw->ease(), Ease::OutQuad);
    Tick(25); // 0.5 s
    // OutQuad is at 0.75 by half time, so the scale is 1 + 0.75 * (2 - 1).
    EXPECT_NEAR(t->localScale().x, 1.75f, 1e-4f);
    Tick(25);
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(tw->IsActive());
    EXPECT_TRUE(tw->IsComplete());
}

TEST_F(TweenTest, LoopCounting) {
    struct Case {
        int loops;
        LoopType type;
        float endY;
    };
    // yoyo: every direction is one loop, so an even count ends where it began
    const Case cases[] = {
        {3, LoopType::Restart, 1},
        {2, LoopType::Yoyo, 0},
        {3, LoopType::Yoyo, 1},
        {100, LoopType::Yoyo, 0},
        {3, LoopType::Incremental, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        Transform* t = MakeObject();
        int completes = 0;
        std::vector<float> passEnds;
        // One loop of 0.2 s takes 10 frames, which the frame count of the loop below is built on.
        auto tw = Tween::LocalMoveY(t, 1, 0.2f)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type)->OnComplete(
            [&] { ++completes; });
        int lastLoops = 0;
        // Five spare frames show that a finished tween neither moves on nor completes twice.
        for (int frame = 0; frame < c.loops * 10 + 5; ++frame) {
            Tick();
            if (tw->CompletedLoops() != lastLoops) {
                lastLoops = tw->CompletedLoops();
                // Sampled on the frame the loop count changes. The value must then be the end of
                // the pass just finished, not the start of the next.
                passEnds.push_back(t->localPosition().y);
            }
        }
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(tw->CompletedLoops(), c.loops);
        // Incremental adds the distance again on each loop, so three loops of 1 end at 3, while
        // Restart ends at 1 however many there are.
        EXPECT_NEAR(t->localPosition().y, c.endY, 1e-4f);
        if (c.type == LoopType::Yoyo) {
            ASSERT_GE(passEnds.size(), 2u);
            EXPECT_NEAR(passEnds[0], 1, 1e-4f) << "the first pass ends at the end value";
            EXPECT_NEAR(passEnds[1], 0, 1e-4f) << "the second comes back";
            // halfway through the second pass the value is on its way back
            Transform* u = MakeObject();
            Tween::LocalMoveY(u, 1, 0.2f)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type);
            // 15 frames are one pass and a half: up to 1 and back down to 0.5.
            Tick(15);
            EXPECT_NEAR(u->localPosition().y, 0.5f, 1e-4f);
        }
    }
}

TEST_F(TweenTest, EndlessYoyoKeepsGoing) {
    Transform* t = MakeObject();
    auto tw = Tween::LocalMoveY(t, 3, 1)->SetLoops(-1, LoopType::Yoyo)->SetEase(Ease::Linear);
    Tick(50 * 10 + 25); // 10.5 s: the eleventh pass, going up, halfway
    EXPECT_TRUE(tw->IsActive());
    EXPECT_NEAR(t->localPosition().y, 1.5f, 1e-3f);
    Tick(50); // 11.5 s: down, halfway
    EXPECT_NEAR(t->localPosition().y, 1.5f, 1e-3f);
    // At 11.98 s the twelfth pass is almost over, with 3 * 0.02 = 0.06 left.
    Tick(24);
    EXPECT_LT(t->localPosition().y, 0.1f);
}

TEST_F(TweenTest, DelayThenStartThenComplete) {
    Transform* t = MakeObject();
    // A decoy start value: reading it at creation would make the tween run from 7, not from 0.
    t->SetLocalPosition({0, 7, 0});
    std::vector<std::string> log;
    auto tw = Tween::LocalMoveY(t, 10, 0.2f)
                  ->SetDelay(0.5f)
                  ->SetEase(Ease::Linear)
                  ->OnStart([&] { log.push_back("start@" + std::to_string(Time::frameCount)); })
                  ->OnComplete([&] { log.push_back("complete@" + std::to_string(Time::frameCount)); });
    const int64_t f0 = Time::frameCount;
    Tick(24);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(tw->IsStarted());
    // the start value is read when the delay ends, not at creation
    t->SetLocalPosition({0, 0, 0});
    Tick(1); // 0.5 s: delay over
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "start@" + std::to_string(f0 + 25));
    // The frame that ended the delay counts as time 0, so five more frames give half of the 0.2 s
    // and y = 5. Completion then falls 10 frames after the start, on frame f0 + 35.
    Tick(5); // 0.1 s in
    EXPECT_NEAR(t->localPosition().y, 5, 1e-3f);
    Tick(5);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "complete@" + std::to_string(f0 + 35));
    EXPECT_FLOAT_EQ(t->localPosition().y, 10);
}

TEST_F(TweenTest, ZeroDurationCompletesOnFirstUpdate) {
    Transform* t = MakeObject();
    int completes = 0;
    auto tw = Tween::Move(t, {1, 2, 3}, 0)->OnComplete([&] { ++completes; });
    // Even with no duration, creating the tween writes nothing; the jump waits for the first
    // update.
    EXPECT_EQ(t->position(), Vector3(0, 0, 0));
    Tick();
    EXPECT_EQ(t->position(), Vector3(1, 2, 3));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tw->IsActive());
}

TEST_F(TweenTest, KillByTargetWithAndWithoutCompleting) {
    Transform* a = MakeObject("A");
    Transform* b = MakeObject("B");
    int completes = 0;
    Tween::LocalMoveX(a, 10, 1)->OnComplete([&] { ++completes; });
    Tween::Scale(a, 3.0f, 1)->OnComplete([&] { ++completes; });
    Tween::LocalMoveX(b, 10, 1)->OnComplete([&] { ++completes; });
    Tick(10);
    float ax = a->localPosition().x;
    // Kill returns how many tweens it stopped, and here it finds both the move and the scale on
    // the same target.
    EXPECT_EQ(Tween::Kill(a), 2);
    Tick(10);
    EXPECT_EQ(a->localPosition().x, ax) << "killed tweens write nothing more";
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(Tween::IsTweening(a));
    EXPECT_TRUE(Tween::IsTweening(b));

    // With true, the tween is first taken to its end value and its completion callback runs.
    EXPECT_EQ(Tween::Kill(b, true), 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(b->localPosition().x, 10);
}

TEST_F(TweenTest, KillAllWithoutCompletingAndFromCallbacks) {
    Transform* t = MakeObject();
    int completes = 0;
    // Durations of 1 to 5 s, so none can finish by itself in the 0.6 s run below.
    for (int i = 0; i < 5; ++i) Tween::LocalMoveX(t, 1, 1 + i)->OnComplete([&] { ++completes; });
    // a tween that kills everything from its own update, itself included
    Tween::Value(nullptr, 0, 1, 1, [](float v) {
        if (v > 0.1f) Tween::KillAll();
    });
    // KillAll is called while the tweens are being updated, so the list being walked is emptied
    // from inside. No completion callback may run as a result.
    Tick(30);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, TargetDestroyedEndsSilently) {
    GameObject* g = GameObject::Create("Doomed");
    int completes = 0, updates = 0;
    auto tw = Tween::Scale(g->transform(), 2.0f, 1)->OnComplete([&] { ++completes; })->OnUpdate([&] { ++updates; });
    Tick(5);
    Destroy(g); // gone at the end of the next frame
    Tick(1);
    // Taken after the frame in which the object went away, so that an update made before that does
    // not count against the tween.
    const int before = updates;
    // Two seconds, well beyond the tween's 1 s, so a tween that had survived would have completed.
    Tick(100);
    EXPECT_FALSE(tw->IsActive());
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, SetTargetChangesWhatKillMatches) {
    Transform* t = MakeObject();
    GameObject* tag = GameObject::Create("Handle");
    // SetTarget replaces the object that Kill compares with, so the moved transform itself no
    // longer matches.
    Tween::LocalMoveX(t, 5, 1)->SetTarget(tag);
    EXPECT_EQ(Tween::Kill(t), 0);
    EXPECT_EQ(Tween::Kill(tag), 1);
}

TEST_F(TweenTest, FixedStepTweensAdvanceOnlyInPhysicsSteps) {
    frameTime = 0.01f; // two frames per physics step
    Transform* fixed = MakeObject("F");
    Transform* frame = MakeObject("N");
    Tween::MoveX(fixed, 1, 0.2f)->SetEase(Ease::Linear)->SetUpdate(UpdateType::Fixed);
    Tween::MoveX(frame, 1, 0.2f)->SetEase(Ease::Linear);
    std::vector<float> fixedSeen;
    for (int i = 0; i < 6; ++i) {
        Tick();
        fixedSeen.push_back(fixed->position().x);
    }
    // 0.01 s per frame: the fixed tween moves every second frame, by a full step
    EXPECT_NEAR(fixedSeen[0], 0.0f, 1e-5f);
    EXPECT_NEAR(fixedSeen[1], 0.1f, 1e-5f);
    EXPECT_NEAR(fixedSeen[2], 0.1f, 1e-5f);
    EXPECT_NEAR(fixedSeen[3], 0.2f, 1e-5f);
    // Six frames of 0.01 s are 0.06 of 0.2 s, or 0.3. The fixed tween has made three steps of 0.02
    // s by then and stands at the same value.
    EXPECT_NEAR(frame->position().x, 0.3f, 1e-5f);
    // paused time: no physics steps, so the fixed tween halts
    Time::timeScale = 0;
    Tick(10);
    EXPECT_NEAR(fixed->position().x, 0.3f, 1e-5f);
}

TEST_F(TweenTest, UnscaledRunsAtTimeScaleZeroScaledDoesNot) {
    Time::timeScale = 0;
    Transform* real = MakeObject("U");
    Transform* scaled = MakeObject("S");
    int realDone = 0;
    Tween::LocalMoveZ(real, 1, 0.5f)->SetUpdate(true)->OnComplete([&] { ++realDone; });
    // The delay runs on the same scaled clock, so it does not elapse either while time stands
    // still.
    Tween::LocalMoveZ(scaled, 1, 0.5f)->SetDelay(0.1f);
    Tick(30);
    EXPECT_EQ(realDone, 1);
    EXPECT_FLOAT_EQ(real->localPosition().z, 1);
    EXPECT_EQ(scaled->localPosition().z, 0);
    Time::timeScale = 0.5f;
    Tick(30); // 0.3 s of scaled time
    // Of the 0.3 s, the delay takes 0.1 and the move gets 0.2 of its 0.5, which leaves it between
    // the two ends.
    EXPECT_GT(scaled->localPosition().z, 0);
    EXPECT_LT(scaled->localPosition().z, 1);
}

TEST_F(TweenTest, IntegerCounterValues) {
    std::vector<int> seen;
    Tween::Count(nullptr, 0, 100, 0.1f, [&](int v) { seen.push_back(v); })->SetEase(Ease::Linear);
    Tick(5);
    EXPECT_EQ(seen, (std::vector<int>{0, 20, 40, 60, 80, 100})) << "the from value, then one per update";
    // values are rounded, not cut: 0.8, 1.6, 2.4, 3.2, 4
    std::vector<int> out;
    Tween::Count(nullptr, 0, 4, 0.1f, [&](int v) { out.push_back(v); })->SetEase(Ease::Linear);
    Tick(5);
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 2, 3, 4}));
}

TEST_F(TweenTest, RotationTakesTheShortestWay) {
    Transform* t = MakeObject();
    // From 350 to 10 the short way is 20 degrees through 0, while mixing the plain numbers would
    // pass through 180.
    t->SetEulerAngles({0, 350, 0});
    Tween::Rotate(t, {0, 10, 0}, 0.2f)->SetEase(Ease::Linear);
    Tick(5);
    // halfway is 0 degrees, not 180
    EXPECT_NEAR(Quaternion::Angle(t->rotation(), Quaternion::identity()), 0, 0.05f);
    Tick(5);
    EXPECT_NEAR(Quaternion::Angle(t->rotation(), Quaternion::Euler(0, 10, 0)), 0, 0.05f);
}

TEST_F(TweenTest, RelativeTurnsBeyond360) {
    Transform* t = MakeObject();
    t->SetLocalEulerAngles({0, 30, 0});
    // This mode keeps the full 360, which a shortest-way rotation would reduce to no turn at all.
    // Being relative, it ends at 30 + 360.
    Tween::LocalRotate(t, {0, 360, 0}, 0.4f, RotateMode::FastBeyond360)
        ->SetRelative()
        ->SetEase(Ease::Linear)
        ->SetLoops(2, LoopType::Incremental);
    Tick(5); // a quarter turn
    EXPECT_NEAR(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 120, 0)), 0, 0.05f);
    // 1.5 turns from 30 are 570 degrees, the same as 210. The second loop carries on from where
    // the first ended.
    Tick(25); // 0.6 s: halfway through the second turn
    EXPECT_NEAR(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 210, 0)), 0, 0.05f);
    Tick(10);
    EXPECT_NEAR(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 30, 0)), 0, 0.05f);
    EXPECT_FALSE(Tween::IsTweening(t));
}

TEST_F(TweenTest, AlphaTweenKeepsTheOtherChannels) {
    GameObject* owner = GameObject::Create("Owner");
    Color c{1, 0.5f, 0.25f, 1};
    // The tween reads the colour again when it writes and replaces just the alpha. Holding a copy
    // from the start would bring the old red back after the change below.
    Tween::ToAlpha(owner, [&] { return c; }, [&](Color v) { c = v; }, 0, 0.2f)->SetEase(Ease::Linear);
    Tick(5);
    c.r = 0.1f; // someone else changes the colour meanwhile
    Tick(5);
    EXPECT_EQ(c, (Color{0.1f, 0.5f, 0.25f, 0}));
    // colour tweens go through every channel
    Color d = Color::yellow();
    Tween::ToColor(owner, [&] { return d; }, [&](Color v) { d = v; }, Color::clear(), 0.2f)->SetEase(Ease::Linear);
    Tick(5);
    EXPECT_NEAR(d.a, 0.5f, 1e-5f);
    EXPECT_NEAR(d.r, 0.5f, 1e-5f);
}

TEST_F(TweenTest, FromWithoutValueRunsBackToNow) {
    Transform* t = MakeObject();
    t->SetLocalPosition({0, 1, 0});
    // From without a value swaps the ends: the 5 becomes the start and is written at once, and the
    // current 1 becomes the goal.
    Tween::LocalMoveY(t, 5, 0.2f)->From()->SetEase(Ease::Linear);
    EXPECT_FLOAT_EQ(t->localPosition().y, 5);
    Tick(10);
    EXPECT_FLOAT_EQ(t->localPosition().y, 1);
}

TEST_F(TweenTest, TweensStartedByCallbacksRunNextPass) {
    Transform* t = MakeObject();
    std::shared_ptr<Tweener<float>> second;
    Tween::LocalMoveX(t, 1, 0.04f)->SetEase(Ease::Linear)->OnComplete([&] {
        second = Tween::LocalMoveX(t, 0, 0.04f)->SetEase(Ease::Linear);
    });
    // The first tween completes on the second frame, and its callback adds the next one during
    // that same pass. Had the new tween been advanced right away, x would already be back at 0.5.
    Tick(2);
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(t->localPosition().x, 1);
    EXPECT_FALSE(second->IsStarted());
    Tick(1);
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, OnTheSameValueTheLaterTweenWins) {
    // a page sent away and brought back at once: the arriving tweens, started last, decide
    Transform* page = MakeObject();
    Tween::Scale(page, 0.0f, 0.3f)->From(1.0f);
    // Both tweens write the scale on each frame while they run, in the order they were started, so
    // this one's value remains. That must also hold on frame 15, where the first tween completes
    // by writing 0.
    Tween::Scale(page, 1.0f, 0.5f)->From(0.0f)->SetEase(Ease::Linear);
    for (int i = 1; i <= 25; ++i) {
        Tick();
        EXPECT_NEAR(page->localScale().x, i * 0.02f / 0.5f, 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(page->localScale(), Vector3(1, 1, 1));
}

TEST_F(TweenTest, NothingIsInertAndMissingIsReportedOnce) {
    Log::Capture log;
    auto t = Tween::Nothing<Color>();
    EXPECT_FALSE(t->IsActive());
    // The setters still return a usable tween, so callers can chain without checking. The callback
    // fails the test if it runs, which covers both Kill(true) and the 2 s of frames below.
    t->SetDelay(1)->SetLoops(3)->From(Color::red())->OnComplete([] { FAIL(); });
    t->Kill(true);
    Tween::ReportMissing("Material has no property _Glow");
    Tween::ReportMissing("Material has no property _Glow");
    Tick(100);
    EXPECT_EQ(log.Count("_Glow"), 1);
}

} // namespace
