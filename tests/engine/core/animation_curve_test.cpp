/*
 * Checks curve evaluation and key editing: values clamp outside the keys, cubic Hermite segments
 * join them, and keys stay sorted by time. A Keyframe lists time, value, in tangent and out
 * tangent. A segment uses the out tangent of its left key and the in tangent of its right key, so
 * the expected values can be worked out by hand.
 */
#include "engine/core/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurve, ClampsOutsideItsKeys) {
    // The tangents facing inwards are 5, so a curve that carried on along its slope would not stay
    // at 2 and 4.
    AnimationCurve c({Keyframe{0, 2, 0, 5}, Keyframe{1, 4, 5, 0}});
    EXPECT_FLOAT_EQ(c.Evaluate(-3), 2);
    EXPECT_FLOAT_EQ(c.Evaluate(0), 2);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 4);
    EXPECT_FLOAT_EQ(c.Evaluate(7), 4);

    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0) << "no keys";
    EXPECT_FLOAT_EQ(AnimationCurve({Keyframe{3, 1.5f}}).Evaluate(-10), 1.5f) << "one key";
    EXPECT_FLOAT_EQ(AnimationCurve({Keyframe{3, 1.5f}}).Evaluate(10), 1.5f);
}

TEST(AnimationCurve, HermiteSegmentsFollowTheTangents) {
    struct Case {
        const char* what;
        AnimationCurve curve;
        float at;
        float expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // At s = 0.25 the smooth step is 3s² - 2s³ = 0.1875 - 0.03125 = 0.15625. An in slope of 4 at s
    // = 0.5 adds -0.125 * 4 = -0.5. An infinite tangent on either side holds the left key's value,
    // which also keeps infinity out of the polynomial.
    const Case cases[] = {
        {"flat tangents give a smooth step", AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}), 0.25f, 0.15625f},
        {"smooth step is symmetric", AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}), 0.5f, 0.5f},
        {"a line through matching slopes", AnimationCurve::Linear(0, 0, 4, 2), 1, 0.5f},
        {"a line, second segment", AnimationCurve::Linear(10, 3, 20, -1), 17.5f, 0},
        // tangents are per unit of time: an out slope of 2 over a 2 s segment lifts the middle to 0.5
        {"tangents scale with the segment length", AnimationCurve({{0, 0, 0, 2}, {2, 0, 0, 0}}), 1, 0.5f},
        {"an in slope pulls the end of the segment", AnimationCurve({{0, 0, 0, 0}, {1, 0, 4, 0}}), 0.5f, -0.5f},
        {"an infinite out tangent holds the value", AnimationCurve({{0, 1, 0, inf}, {1, 3, 0, 0}}), 0.99f, 1},
        {"an infinite in tangent steps too", AnimationCurve({{0, 1, 0, 0}, {1, 3, inf, 0}}), 0.5f, 1},
        {"the default density curve is flat", AnimationCurve::Constant(0, 1, 1), 0.37f, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.at), c.expected, 1e-5f) << c.what;
}

TEST(AnimationCurve, PicksTheSegmentAroundTheTime) {
    // three keys given out of order: a rise from 0 to 10, then a fall to 4
    AnimationCurve c({Keyframe{2, 4, -6, 0}, Keyframe{0, 0, 0, 10}, Keyframe{1, 10, 0, 0}});
    ASSERT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c.keys()[0].time, 0);
    EXPECT_FLOAT_EQ(c.keys()[2].time, 2);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 10) << "exactly on the middle key";
    // The out slope of 10 lifts the halfway value from 5 to 5 + 0.125 * 10 = 6.25.
    EXPECT_GT(c.Evaluate(0.5f), 5);
    EXPECT_LT(c.Evaluate(1.5f), 10);
    EXPECT_GT(c.Evaluate(1.5f), 4);
    // h00*10 + h11*dt*(-6) at s = 0.5 -> 5 + 2 + 0.75 = 7.75
    EXPECT_NEAR(c.Evaluate(1.5f), 7.75f, 1e-5f);
}

TEST(AnimationCurve, AddKeyKeepsOrderAndRefusesATakenTime) {
    AnimationCurve c;
    // AddKey returns the index where the key landed, so adding an earlier time gives 0 again and
    // moves the older key up.
    EXPECT_EQ(c.AddKey(1, 5), 0);
    EXPECT_EQ(c.AddKey(0, 1), 0);
    EXPECT_EQ(c.AddKey(0.5f, 3), 1);
    EXPECT_EQ(c.AddKey(0.5f, 99), -1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c.keys()[1].value, 3) << "the first key at a time stays";
    c.RemoveKey(1);
    // The length is what shows the removal, because the curve passes through 3 at 0.5 with or
    // without the middle key.
    EXPECT_EQ(c.length(), 2);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 3) << "flat tangents: a smooth step from 1 to 5";
}
